// The renderer's GLSL sources. One body per stage, written in the common subset of GLSL 3.30
// core and GLSL ES 3.00; only the version line (and ES precision defaults) differ, chosen at run
// time. House rules that keep the bodies portable: no desktop-only built-ins, every numeric
// literal written with a decimal point (ES has no implicit int-to-float conversion), explicit
// attribute locations only.
#pragma once

#include <string>
#include <string_view>

namespace gr {

enum class ShaderDialect { Desktop330, Es300 };

struct ShaderBodies {
  std::string_view name;
  std::string_view vertex;
  std::string_view fragment;
};

/// Lit meshes: sun, ambient, shadow map, exponential fog; with GR_TEXTURED defined, the
/// material's texture too.
const ShaderBodies& LitShader();
/// Depth only, for the sun's shadow map.
const ShaderBodies& DepthShader();
/// The sky gradient on a full-screen triangle at the far plane.
const ShaderBodies& SkyShader();
/// Soft round shadows under cars: quads on the ground.
const ShaderBodies& BlobShader();
/// Tyre marks on the ground and soft puffs of smoke, dust and spray, in screen colours.
const ShaderBodies& EffectShader();

/// The version line (and ES precision defaults) for a dialect.
std::string_view ShaderPrefix(ShaderDialect dialect);
/// Prefix, then `defines` (whole "#define NAME" lines selecting a variant), then the body.
std::string ShaderText(ShaderDialect dialect, std::string_view body, std::string_view defines = {});

}  // namespace gr
