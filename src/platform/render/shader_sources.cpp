#include "platform/render/shader_sources.hpp"

namespace gr {
namespace {

constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// The vertex's palette entry and bone; both 0 for a mesh drawn on its own, whose draw has one
// of each.
layout(location = 3) in vec2 aIndex;
uniform mat4 uBones[16];
uniform mat3 uBoneNormals[16];
// Per palette entry: the colour, and gloss, emissive and texture layer.
uniform vec4 uColors[32];
uniform vec4 uSurfaces[32];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform float uShadowDepthPerUnit;
out vec4 vColor;
#ifdef GR_TEXTURED
// Texture coordinates, then the sun's diffuse and specular strength; emissive and layer.
out vec4 vShade;
out vec2 vSurface;
#else
// The sun's diffuse and specular strength, emissive.
out vec3 vShade;
#endif
out vec3 vLightPos;
// Light is worked out per vertex: the game's meshes are flat-shaded low-poly, so per pixel it
// would give the same picture at several times the cost on software GL, where every value
// passed to the pixels costs too. Fog and shadow stay per pixel.
void main() {
  int bone = int(aIndex.y + 0.5);
  int entry = int(aIndex.x + 0.5);
  vec4 world = uBones[bone] * vec4(aPosition, 1.0);
  vec3 n = normalize(uBoneNormals[bone] * aNormal);
  vec3 v = normalize(uCameraPos - world.xyz);
  // Meshes are drawn two-sided: light the face that looks at the camera.
  n = dot(n, v) < 0.0 ? -n : n;
  vec3 toSun = -uSunDir;
  vec4 surface = uSurfaces[entry];
  float gloss = surface.x;
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 h = normalize(toSun + v);
  float shine = gloss * pow(max(dot(n, h), 0.0), 8.0 + 56.0 * gloss) * diffuse;
  vColor = uColors[entry];
#ifdef GR_TEXTURED
  vShade = vec4(aUv, diffuse, shine);
  vSurface = surface.yz;
#else
  vShade = vec3(diffuse, shine, surface.y);
#endif
  vec4 lp = uLightViewProj * world;
  // Depth bias, world units turned into the shadow map's depth: it grows where the surface turns
  // away from the sun (acne on slopes).
  float bias = (0.04 + 0.12 * (1.0 - diffuse)) * uShadowDepthPerUnit;
  vLightPos = lp.xyz * 0.5 + 0.5 - vec3(0.0, 0.0, bias);
  gl_Position = uViewProj * world;
}
)";

constexpr std::string_view kLitFragment = R"(
in vec4 vColor;
#ifdef GR_TEXTURED
in vec4 vShade;
in vec2 vSurface;
#else
in vec3 vShade;
#endif
in vec3 vLightPos;
uniform float uUseShadow;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbient;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
  // No branches: software GL runs both sides of one anyway. Without shadows unit 1 holds a map
  // that never shadows. Untextured materials use the variant without the texture fetch.
#ifdef GR_TEXTURED
  vec4 base = vColor * texture(uTextures, vec3(vShade.xy, vSurface.y));
  float diffuse = vShade.z;
  float shine = vShade.w;
  float emissive = vSurface.x;
#else
  vec4 base = vColor;
  float diffuse = vShade.x;
  float shine = vShade.y;
  float emissive = vShade.z;
#endif
  vec3 p = vLightPos;
  // Shadows fade out towards the edge of the map instead of ending in a line.
  vec2 edge = abs(p.xy - 0.5);
  float inside = clamp((0.5 - max(edge.x, edge.y)) * 10.0, 0.0, 1.0) * step(p.z, 1.0);
  float shadow = mix(1.0, texture(uShadowMap, p), inside * uUseShadow);
  vec3 lit = base.rgb * uAmbient + uSunColor * (shadow * (base.rgb * diffuse + shine));
  vec3 color = mix(lit, base.rgb, emissive);
  // Fog by the distance along the view (1 / w), close enough to the true distance.
  float fog = exp(-uFogDensity / gl_FragCoord.w);
  fragColor = vec4(mix(uFogColor, color, clamp(fog, 0.0, 1.0)), base.a);
}
)";

constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec2 aIndex;
uniform mat4 uBones[16];
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (uBones[int(aIndex.y + 0.5)] * vec4(aPosition, 1.0));
}
)";

constexpr std::string_view kDepthFragment = R"(
// Depth only: no colour is written.
void main() {
}
)";

constexpr std::string_view kSkyVertex = R"(
layout(location = 0) in vec2 aPosition;
// The camera's axes scaled to the view's extent: the view ray through a screen point is linear
// in the point, so it is made per vertex and only normalised per pixel.
uniform vec3 uRayRight;
uniform vec3 uRayUp;
uniform vec3 uRayForward;
out vec3 vRay;
void main() {
  vRay = uRayForward + uRayRight * aPosition.x + uRayUp * aPosition.y;
  gl_Position = vec4(aPosition, 1.0, 1.0);
}
)";

constexpr std::string_view kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float up = dir.y;
  float t = clamp(up, 0.0, 1.0);
  vec3 sky = mix(uSkyHorizon, uSkyTop, t * (2.0 - t));
  vec3 ground = mix(uSkyHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  vec3 color = mix(ground, sky, step(0.0, up));
  float sun = max(dot(dir, -uSunDir), 0.0);
  float s2 = sun * sun;
  float s4 = s2 * s2;
  float glow = s4 * s4;
  color += uSunColor * (smoothstep(0.9990, 0.9996, sun) * 0.8 + glow * 0.12);
  fragColor = vec4(color, 1.0);
}
)";

constexpr std::string_view kBlobVertex = R"(
// Every blob of the frame in one draw: the corner's world position, and its place on the patch
// (-1..1 both ways) with the patch's strength.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aCorner;
uniform mat4 uViewProj;
out vec3 vCorner;
void main() {
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr std::string_view kBlobFragment = R"(
in vec3 vCorner;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vCorner.xy);
  float a = vCorner.z * (1.0 - smoothstep(0.45, 1.0, r));
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

}  // namespace

const ShaderBodies& LitShader() {
  static const ShaderBodies s{"lit", kLitVertex, kLitFragment};
  return s;
}
const ShaderBodies& DepthShader() {
  static const ShaderBodies s{"depth", kDepthVertex, kDepthFragment};
  return s;
}
const ShaderBodies& SkyShader() {
  static const ShaderBodies s{"sky", kSkyVertex, kSkyFragment};
  return s;
}
const ShaderBodies& BlobShader() {
  static const ShaderBodies s{"blob", kBlobVertex, kBlobFragment};
  return s;
}

std::string_view ShaderPrefix(ShaderDialect dialect) {
  if (dialect == ShaderDialect::Es300)
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
           "precision mediump sampler2DArray;\n";
  return "#version 330 core\n";
}

std::string ShaderText(ShaderDialect dialect, std::string_view body, std::string_view defines) {
  std::string s(ShaderPrefix(dialect));
  s += defines;
  s += body;
  return s;
}

}  // namespace gr
