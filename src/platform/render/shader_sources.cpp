#include "platform/render/shader_sources.hpp"

namespace gr {
namespace {

constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightPos;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

constexpr std::string_view kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightPos;
uniform vec4 uColor;
uniform float uGloss;
uniform float uEmissive;
uniform float uUseTexture;
uniform float uUseShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
layout(location = 0) out vec4 fragColor;

float ShadowFactor(vec3 n, vec3 toSun) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, toSun), 0.0, 1.0);
  float bias = 0.0008 + 0.0025 * slope;
  float z = p.z - bias;
  // Four bilinear compares: a 3x3 texel footprint, soft enough and cheap on software GL.
  float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
  return s * 0.25;
}

void main() {
  vec4 base = uColor;
  if (uUseTexture > 0.5) base *= texture(uTexture, vUv);
  vec3 toCamera = uCameraPos - vWorldPos;
  float dist = length(toCamera);
  vec3 v = toCamera / max(dist, 0.0001);
  vec3 n = normalize(vNormal);
  // Meshes are drawn two-sided: light the face that looks at the camera.
  if (dot(n, v) < 0.0) n = -n;
  vec3 toSun = -uSunDir;
  float diffuse = max(dot(n, toSun), 0.0);
  float shadow = uUseShadow > 0.5 ? ShadowFactor(n, toSun) : 1.0;
  vec3 h = normalize(toSun + v);
  float spec = uGloss * pow(max(dot(n, h), 0.0), 8.0 + 56.0 * uGloss) * diffuse;
  vec3 lit = base.rgb * (uAmbient + uSunColor * diffuse * shadow) + uSunColor * spec * shadow;
  vec3 color = mix(lit, base.rgb, uEmissive);
  float fog = exp(-uFogDensity * dist);
  fragColor = vec4(mix(uFogColor, color, clamp(fog, 0.0, 1.0)), base.a);
}
)";

constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

constexpr std::string_view kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(1.0);
}
)";

constexpr std::string_view kSkyVertex = R"(
layout(location = 0) in vec2 aPosition;
out vec2 vNdc;
void main() {
  vNdc = aPosition;
  gl_Position = vec4(aPosition, 1.0, 1.0);
}
)";

constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 nearP = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 farP = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(farP.xyz / farP.w - nearP.xyz / nearP.w);
  float up = dir.y;
  vec3 sky = mix(uSkyHorizon, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.6));
  vec3 ground = mix(uSkyHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  vec3 color = up >= 0.0 ? sky : ground;
  float sun = max(dot(dir, -uSunDir), 0.0);
  color += uSunColor * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.12);
  fragColor = vec4(color, 1.0);
}
)";

constexpr std::string_view kBlobVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform vec3 uCenter;
uniform vec3 uAxisX;
uniform vec3 uAxisZ;
uniform mat4 uViewProj;
out vec2 vCorner;
void main() {
  vCorner = aCorner;
  vec3 p = uCenter + uAxisX * aCorner.x + uAxisZ * aCorner.y;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

constexpr std::string_view kBlobFragment = R"(
in vec2 vCorner;
uniform float uStrength;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = uStrength * (1.0 - smoothstep(0.45, 1.0, r));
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
    return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

std::string ShaderText(ShaderDialect dialect, std::string_view body) {
  std::string s(ShaderPrefix(dialect));
  s += body;
  return s;
}

}  // namespace gr
