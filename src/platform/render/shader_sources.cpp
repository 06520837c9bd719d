/*
 * Holds the GLSL text of the lit, depth, sky, blob and effect draws and joins it into complete
 * shader sources. The accessors pair a vertex with a fragment body, putting the shared display and
 * glow functions ahead of a stage that calls them, and keep the joined strings in function statics
 * because ShaderBodies holds views. ShaderText then adds the dialect's prefix and the defines that
 * pick a variant. Both stages of a program need the same defines, since these also decide which
 * values pass between them. Array sizes and attribute locations are repeated between bodies and
 * must stay in step.
 */
#include "platform/render/shader_sources.hpp"

#include <string>

namespace gr {
namespace {

// What both the lit and the sky shaders share: the display transform and the fog's glow towards
// the sun, so that far meshes fade into exactly the sky behind them.
constexpr std::string_view kDisplay = R"(
// Linear light to the screen: exposure, a filmic curve that rolls highlights off instead of
// clipping them, and the sRGB encoding (its exact curve in the full quality; in the light one a
// blend of the square root and the value itself, within 1 % of it above 0.01).
uniform float uExposure;
vec3 Display(vec3 c) {
  c *= uExposure;
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
#ifdef GR_FULL
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
#else
  return 1.138 * sqrt(c) - 0.138 * c;
#endif
}
// How much of the sun's colour the haze gathers looking along `dir`.
float SunGlow(vec3 dir, vec3 sunDir) {
  float s = max(dot(dir, -sunDir), 0.0);
  float s2 = s * s;
  float s4 = s2 * s2;
  return s4 * s4;
}
)";

// The 48 rows hold 16 bones: bone 2 starts at row int(2 * 3 + 0.5) = 6 and takes rows 6 to 8, and
// bone 15 ends at row 47. The added half keeps an index that arrives as 1.9999 from being cut to
// 1. Palette indices must stay below 32. GR_ONE_BONE reads rows 0 to 2 and ignores the vertex's
// bone index, so it fits draws with a single bone. A glow above zero sets lit to 0: the surface
// then shows its colour times the glow, without ambient, sun, highlight or reflection.
constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// The vertex's palette entry and bone; both 0 for a mesh drawn on its own, whose draw has one
// of each.
layout(location = 3) in vec2 aIndex;
// Each bone's affine transform as its three rows. A vertex picks its bone, and software GL loads
// an indexed uniform value by value for every vertex: the rows are the fewest values that carry
// the transform, and the normals are turned by their cofactors rather than a second matrix.
uniform vec4 uBones[48];
// Per palette entry: the linear colour, and gloss, emissive glow and texture layer.
uniform vec4 uColors[32];
uniform vec4 uSurfaces[32];
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
// The hemisphere's ambient light from above and from below.
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
// What glossy faces mirror: the sky overhead, at the horizon, and the ground.
uniform vec3 uReflectTop;
uniform vec3 uReflectHorizon;
uniform vec3 uReflectGround;
uniform float uShadowDepthPerUnit;
#ifdef GR_VERTEX_FINISH
uniform vec3 uFogColor;
uniform vec3 uFogGlow;
uniform float uFogDensity;
// The finished screen colour and opacity. Textured, the colour as a curve in the texel's value
// t: vBase + t * (vColor.rgb + t * vCurve).
out vec4 vColor;
#ifdef GR_TEXTURED
out vec3 vBase;
out vec3 vCurve;
out vec3 vTexture;
#endif
#else
// Light the shadow leaves alone (ambient, glow, reflections), and the sun's, which it dims;
// their alphas carry the surface's opacity and the fog's glow towards the sun.
out vec4 vAmbient;
out vec4 vSun;
#ifdef GR_TEXTURED
// Texture coordinates and layer, and the sun's highlight (white: the texture does not tint it).
out vec4 vTexture;
#endif
#ifdef GR_SHADOW_MAP
out vec3 vLightPos;
#endif
#endif
// Light is worked out per vertex: the game's meshes are flat-shaded low-poly, so per pixel it
// would give the same picture at several times the cost on software GL, where every value
// passed to the pixels costs too. Fog and shadow stay per pixel, except in the light quality
// without a shadow map: there the vertex finishes the colour, fog and display curve included,
// and the pixel only interpolates it (textured: a curve in the texel's value).
void main() {
#ifdef GR_ONE_BONE
  vec4 r0 = uBones[0], r1 = uBones[1], r2 = uBones[2];
#else
  int row = int(aIndex.y * 3.0 + 0.5);
  vec4 r0 = uBones[row], r1 = uBones[row + 1], r2 = uBones[row + 2];
#endif
  int entry = int(aIndex.x + 0.5);
  vec4 p = vec4(aPosition, 1.0);
  vec4 world = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
  // The cofactors are the inverse transpose times the determinant: the same direction once
  // normalised, also under uneven scale (a mirrored bone flips it, as facing the camera does).
  vec3 n = normalize(vec3(dot(cross(r1.xyz, r2.xyz), aNormal), dot(cross(r2.xyz, r0.xyz), aNormal),
                          dot(cross(r0.xyz, r1.xyz), aNormal)));
  vec3 v = normalize(uCameraPos - world.xyz);
  // Meshes are drawn two-sided: light the face that looks at the camera.
  n = dot(n, v) < 0.0 ? -n : n;
  vec3 toSun = -uSunDir;
  vec4 surface = uSurfaces[entry];
  vec4 base = uColors[entry];
  float gloss = surface.x;
  float glow = surface.y;
  float diffuse = max(dot(n, toSun), 0.0);
  vec3 h = normalize(toSun + v);
  float shine = gloss * pow(max(dot(n, h), 0.0), 8.0 + 120.0 * gloss) * diffuse * (0.25 + 2.0 * gloss);
  vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
  // Glossy faces mirror the sky, more at grazing angles (Schlick's Fresnel term).
  vec3 r = reflect(-v, n);
  vec3 mirrored = r.y > 0.0 ? mix(uReflectHorizon, uReflectTop, sqrt(r.y)) : mix(uReflectHorizon, uReflectGround,
                                                                                    sqrt(-r.y));
  float f = 1.0 - max(dot(n, v), 0.0);
  float f2 = f * f;
  float fresnel = 0.04 + 0.96 * f2 * f2 * f;
  vec3 reflection = mirrored * (gloss * gloss * fresnel);
  float lit = glow > 0.0 ? 0.0 : 1.0;
  float haze = SunGlow(-v, uSunDir);
  gl_Position = uViewProj * world;
#ifdef GR_VERTEX_FINISH
  float fog = clamp(exp(-uFogDensity * gl_Position.w), 0.0, 1.0);
  vec3 fogged = (uFogColor + uFogGlow * haze) * (1.0 - fog);
  vec3 light = base.rgb * (ambient * lit + glow + uSunColor * diffuse * lit);
#ifdef GR_TEXTURED
  // What a pixel would show for a texel t (its linear colour t * t lit, the highlight added, then
  // displayed) is a smooth curve in t: the parabola through t = 0, 1/2 and 1 follows it closely.
  // An untextured material among textured ones is drawn with white (layer 0): it keeps its mirrored
  // sky, as the untextured variant gives it.
  float plain = surface.z < 0.5 ? 1.0 : 0.0;
  vec3 highlight = uSunColor * (shine * lit) + reflection * (plain * lit);
  vec3 d0 = Display(highlight);
  vec3 dHalf = Display(light * 0.25 + highlight) - d0;
  vec3 d1 = Display(light + highlight) - d0;
  vec3 slope = 4.0 * dHalf - d1;
  vColor = vec4(slope * fog, base.a);
  vCurve = (d1 - slope) * fog;
  vBase = d0 * fog + fogged;
  vTexture = vec3(aUv, surface.z);
#else
  vColor = vec4(Display(light + (reflection + uSunColor * shine) * lit) * fog + fogged, base.a);
#endif
#else
#ifdef GR_TEXTURED
  float plain = surface.z < 0.5 ? 1.0 : 0.0;
  vAmbient = vec4(base.rgb * (ambient * lit + glow) + reflection * (plain * lit), base.a);
  vSun = vec4(base.rgb * (uSunColor * diffuse * lit), haze);
  vTexture = vec4(aUv, surface.z, shine * lit);
#else
  vAmbient = vec4(base.rgb * (ambient * lit + glow) + reflection * lit, base.a);
  vSun = vec4(uSunColor * (base.rgb * diffuse + shine) * lit, haze);
#endif
#ifdef GR_SHADOW_MAP
  vec4 lp = uLightViewProj * world;
  // Depth bias, world units turned into the shadow map's depth: it grows where the surface turns
  // away from the sun (acne on slopes).
  float bias = (0.04 + 0.12 * (1.0 - diffuse)) * uShadowDepthPerUnit;
  vLightPos = lp.xyz * 0.5 + 0.5 - vec3(0.0, 0.0, bias);
#endif
#endif
}
)";

// Its inputs must match the vertex stage's outputs under the same defines. gl_FragCoord.w is 1 /
// clip w, so the fog exponent is density times view depth, as in the variant finished per vertex:
// density 0.01 at depth 100 gives exp(-1), about 37 % surface and 63 % fog. The shadow scales the
// sun's part alone. It fades over the outer tenth of the map: at 0.95 across, edge is 0.45 and
// (0.5 - 0.45) * 10 leaves half its strength. Points deeper than the map's range stay lit, through
// the step on p.z.
constexpr std::string_view kLitFragment = R"(
#ifdef GR_VERTEX_FINISH
in vec4 vColor;
#ifdef GR_TEXTURED
in vec3 vBase;
in vec3 vCurve;
in vec3 vTexture;
uniform sampler2DArray uTextures;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef GR_TEXTURED
  vec3 t = texture(uTextures, vTexture).rgb;
  fragColor = vec4(vBase + t * (vColor.rgb + t * vCurve), vColor.a);
#else
  fragColor = vColor;
#endif
}
#else
in vec4 vAmbient;
in vec4 vSun;
#ifdef GR_TEXTURED
in vec4 vTexture;
#endif
#ifdef GR_SHADOW_MAP
in vec3 vLightPos;
#endif
uniform float uUseShadow;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadowMap;
uniform vec3 uSunColor;
// The fog as it shows on the screen, and the sun's glow in it.
uniform vec3 uFogColor;
uniform vec3 uFogGlow;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
  // No branches: software GL runs both sides of one anyway. A frame without the map's pass binds
  // a map that never shadows. Untextured materials use the variant without the texture fetch,
  // and without a shadow map (blob shadows, none) there is no map to fetch.
#ifdef GR_SHADOW_MAP
  vec3 p = vLightPos;
  // Shadows fade out towards the edge of the map instead of ending in a line.
  vec2 edge = abs(p.xy - 0.5);
  float inside = clamp((0.5 - max(edge.x, edge.y)) * 10.0, 0.0, 1.0) * step(p.z, 1.0);
  float shadow = mix(1.0, texture(uShadowMap, p), inside * uUseShadow);
#else
  float shadow = 1.0;
#endif
#ifdef GR_TEXTURED
  vec3 t = texture(uTextures, vTexture.xyz).rgb;
  // The textures hold sRGB colours: squared, close enough to linear.
  t *= t;
  vec3 color = t * vAmbient.rgb + shadow * (t * vSun.rgb + uSunColor * vTexture.w);
#else
  vec3 color = vAmbient.rgb + shadow * vSun.rgb;
#endif
  // Fog by the distance along the view (1 / w), close enough to the true distance; laid over the
  // finished picture in screen colours, as the sky is drawn.
  float fog = clamp(exp(-uFogDensity / gl_FragCoord.w), 0.0, 1.0);
  fragColor = vec4(mix(uFogColor + uFogGlow * vSun.a, Display(color), fog), vAmbient.a);
}
#endif
)";

// Positions go through the same bone rows as in the lit vertex stage; if the two differed, shadows
// would part from their meshes. Attributes 0 and 3 keep the lit layout, so the same vertex arrays
// serve both. No depth bias is applied here: the lit stage takes it off when it looks the map up.
constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec2 aIndex;
uniform vec4 uBones[48];
uniform mat4 uLightViewProj;
void main() {
  int row = int(aIndex.y * 3.0 + 0.5);
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uLightViewProj * vec4(dot(uBones[row], p), dot(uBones[row + 1], p), dot(uBones[row + 2], p), 1.0);
}
)";

// The depth comes from the rasterizer, so main stays empty. The stage still has to exist, because
// ES 3.0 does not link a program without a fragment shader.
constexpr std::string_view kDepthFragment = R"(
// Depth only: no colour is written.
void main() {
}
)";

// With z and w both 1 the triangle lands at depth 1.0, behind whatever has been drawn. Over a
// depth buffer cleared to 1.0 the test must accept equal values, as a strict less-than would
// reject the whole sky. The ray is left unnormalised here, since normalising at the corners would
// bend the directions in between.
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

// The upper gradient eases out: at up = 0.5, t * (2 - t) is 0.75 of the way to the top colour.
// Below the horizon the ground colour is reached at up = -1/6. Exactly at the horizon the result
// is the fog colour plus glow, the same sum the lit fragment stage fades to, so changing one side
// alone would show a seam. The disc's limits are cosines: full within about 1.6 degrees of the
// sun's centre, gone at about 2.6. Display is not called, as these are already screen colours.
constexpr std::string_view kSkyFragment = R"(
in vec3 vRay;
// Screen colours, as the scene gives them: the sky needs no light of its own.
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec3 uFogGlow;
uniform vec3 uSunDir;
uniform vec3 uSunDisc;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float up = dir.y;
  float t = clamp(up, 0.0, 1.0);
  vec3 sky = mix(uSkyHorizon, uSkyTop, t * (2.0 - t));
  vec3 ground = mix(uSkyHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  vec3 color = mix(ground, sky, step(0.0, up));
  // Down at the horizon the sky is the fog the far ground fades into.
  color = mix(uFogColor, color, smoothstep(0.0, 0.12, abs(up)));
  float glow = SunGlow(dir, uSunDir);
  float sun = max(dot(dir, -uSunDir), 0.0);
  color += uFogGlow * glow + uSunDisc * smoothstep(0.9990, 0.9996, sun);
  fragColor = vec4(color, 1.0);
}
)";

// The strength travels in aCorner.z and has to be equal at a patch's corners to stay constant
// across it. Carrying it per vertex, with positions already in world space, is what lets patches
// of different strength share a draw without uniforms of their own.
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

// Full strength out to radius 0.45, half at 0.725, nothing from 1.0 on, so the quad's corners at
// about 1.41 never show as a square. The colour is black and the alpha carries the darkening,
// which needs blending switched on.
constexpr std::string_view kBlobFragment = R"(
in vec3 vCorner;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vCorner.xy);
  float a = vCorner.z * (1.0 - smoothstep(0.45, 1.0, r));
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// The glow is worked out per corner and interpolated, which spares the pixels a normalise. It uses
// the direction from the camera to the corner, the same sense as the sky's ray, so the haze over a
// puff agrees with the sky behind it.
constexpr std::string_view kEffectVertex = R"(
// Tyre marks and puffs of smoke, dust and spray, every one of the frame in one draw: the corner's
// world position, its place on a puff (-1..1 both ways; 0 all over a mark), its screen colour.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
out vec4 vColor;
out vec3 vCorner;
void main() {
  vColor = aColor;
  vCorner = vec3(aCorner, SunGlow(normalize(aPosition - uCameraPos), uSunDir));
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// A mark has length 0 everywhere, so its alpha passes unchanged; a puff is solid to 0.3, at half
// alpha at 0.65 and clear at 1.0. Fog changes the colour but not the alpha: a distant puff takes
// on the haze's colour and keeps its opacity.
constexpr std::string_view kEffectFragment = R"(
in vec4 vColor;
in vec3 vCorner;
uniform vec3 uFogColor;
uniform vec3 uFogGlow;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;
void main() {
  // A puff is a soft disc; a mark's corners are all at the middle, so it is solid.
  float a = vColor.a * (1.0 - smoothstep(0.3, 1.0, length(vCorner.xy)));
  float fog = clamp(exp(-uFogDensity / gl_FragCoord.w), 0.0, 1.0);
  fragColor = vec4(mix(uFogColor + uFogGlow * vCorner.z, vColor.rgb, fog), a);
}
)";

}  // namespace

// The vertex stage alone calls SunGlow, so the fragment body goes without the shared text.
const ShaderBodies& EffectShader() {
  static const std::string vertex = std::string(kDisplay) + std::string(kEffectVertex);
  // The views point into the static string above, which is declared first so that it is built
  // before them and outlives them. A plain local string would leave them dangling after the first
  // call.
  static const ShaderBodies s{"effect", vertex, kEffectFragment};
  return s;
}

// The bodies that use the shared functions have them in front.
const ShaderBodies& LitShader() {
  // Both stages get the shared text because the call to Display moves: GR_VERTEX_FINISH makes it
  // in the vertex stage, the other variants in the fragment stage. SunGlow is called per vertex in
  // either case.
  static const std::string vertex = std::string(kDisplay) + std::string(kLitVertex);
  static const std::string fragment = std::string(kDisplay) + std::string(kLitFragment);
  static const ShaderBodies s{"lit", vertex, fragment};
  return s;
}
const ShaderBodies& DepthShader() {
  // Neither body calls a shared function, so the views refer straight to the literals, which live
  // as long as the program.
  static const ShaderBodies s{"depth", kDepthVertex, kDepthFragment};
  return s;
}
const ShaderBodies& SkyShader() {
  // SunGlow is needed per pixel here, while the vertex stage just builds the ray.
  static const std::string fragment = std::string(kDisplay) + std::string(kSkyFragment);
  static const ShaderBodies s{"sky", kSkyVertex, fragment};
  return s;
}
const ShaderBodies& BlobShader() {
  static const ShaderBodies s{"blob", kBlobVertex, kBlobFragment};
  return s;
}

std::string_view ShaderPrefix(ShaderDialect dialect) {
  // ES fragment shaders have no default precision for floats, nor ES shaders for these two sampler
  // types, so declaring them without these lines would not compile. High precision for floats also
  // matches the vertex stage's default, which uniforms declared in both stages, such as uSunColor,
  // need in order to link.
  if (dialect == ShaderDialect::Es300)
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
           "precision mediump sampler2DArray;\n";
  return "#version 330 core\n";
}

// The order is fixed: the version line must come first in the source, and the defines must precede
// the conditionals that test them. Several defines need a line break between them; the bodies
// start with one of their own. Empty defines give the base variant: untextured, a bone per vertex,
// no shadow map and the cheaper display curve.
std::string ShaderText(ShaderDialect dialect, std::string_view body, std::string_view defines) {
  std::string s(ShaderPrefix(dialect));
  s += defines;
  s += body;
  return s;
}

}  // namespace gr
