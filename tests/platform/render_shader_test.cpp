// The shader bodies stay within what GLSL ES 3.00 accepts, and the generated textures are stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "platform/material.hpp"
#include "platform/render/procedural_textures.hpp"
#include "platform/render/shader_sources.hpp"

namespace gr {
namespace {

const ShaderBodies* kAll[] = {&LitShader(), &DepthShader(), &SkyShader(), &BlobShader(), &EffectShader()};

TEST(RenderShaders, BodiesUseNoDesktopOnlyConstructs) {
  // Built-ins and qualifiers that GLSL 3.30 has and GLSL ES 3.00 lacks or renamed.
  const char* banned[] = {"#version",       "#extension",     "gl_FragColor",   "gl_FragData",
                          "texture2D",      "textureCube",    "shadow2D",       "attribute ",
                          "varying ",       "noperspective",  "sampler1D",      "sampler2DRect",
                          "samplerBuffer",  "double",         "dvec",           "gl_ClipDistance",
                          "layout(binding", "gl_PrimitiveID", "textureQueryLod"};
  // ES has no implicit int-to-float conversion: every literal is written as a float, except
  // the attribute and output locations, and the sizes of arrays and the indices into them.
  const std::regex intLiteral(R"((^|[^\w.])\d+([^\w.]|$))");
  const std::regex location(R"(layout\(location = \d+\)|\[[^\]\n]*\])");
  const std::regex comment(R"(//[^\n]*)");
  for (const ShaderBodies* b : kAll) {
    for (std::string_view body : {b->vertex, b->fragment}) {
      std::string text(body);
      for (const char* word : banned)
        EXPECT_EQ(text.find(word), std::string::npos) << b->name << ": " << word;
      std::string stripped = std::regex_replace(std::regex_replace(text, comment, ""), location, "");
      std::smatch m;
      EXPECT_FALSE(std::regex_search(stripped, m, intLiteral))
          << b->name << ": integer literal near \"" << m.str() << "\"";
    }
  }
}

TEST(RenderShaders, PrefixIsTheOnlyDifference) {
  std::string desktop = ShaderText(ShaderDialect::Desktop330, LitShader().fragment);
  std::string es = ShaderText(ShaderDialect::Es300, LitShader().fragment);
  EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u);
  EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
  EXPECT_NE(es.find("precision highp float;"), std::string::npos);
  EXPECT_EQ(desktop.substr(ShaderPrefix(ShaderDialect::Desktop330).size()),
            es.substr(ShaderPrefix(ShaderDialect::Es300).size()));
}

TEST(RenderTextures, KnownNamesGenerateStableTiles) {
  for (const char* name : {"asphalt", "grass", "sand", "snow", "dirt", "kerb"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(IsKnownTexture(name));
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(GenerateTexture(name, 64, a));
    ASSERT_TRUE(GenerateTexture(name, 64, b));
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 64u * 64u * 4u);
    // Not one flat colour, and opaque.
    bool varied = false;
    for (size_t i = 4; i < a.size(); i += 4) {
      varied = varied || a[i] != a[0] || a[i + 1] != a[1];
      EXPECT_EQ(a[i + 3], 255);
    }
    EXPECT_TRUE(varied);
  }
  std::vector<uint8_t> t;
  EXPECT_FALSE(GenerateTexture("no-such-texture", 64, t));
  EXPECT_FALSE(GenerateTexture("grass", 100, t));  // not a power of two
}

TEST(RenderTextures, ADefinedTextureIsItsBasePaintedOver) {
  // Brighter towards u = 1: the base's texel scaled by a factor that grows across the tile.
  Resources::DefineTexture("test-lit-concrete",
                           {"concrete", [](const Vec3& c, float u, float) { return c * (0.5f + 0.5f * u); }});
  const auto names = KnownTextureNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "test-lit-concrete"), names.end());
  std::vector<uint8_t> base, lit;
  ASSERT_TRUE(GenerateTexture("concrete", 64, base));
  ASSERT_TRUE(GenerateTexture("test-lit-concrete", 64, lit));
  auto texel = [](const std::vector<uint8_t>& t, int x, int y) {
    return t[(static_cast<size_t>(y) * 64 + x) * 4];
  };
  for (int x : {0, 31, 63}) {
    const float k = 0.5f + 0.5f * (static_cast<float>(x) + 0.5f) / 64.0f;
    EXPECT_NEAR(texel(lit, x, 10), k * texel(base, x, 10), 1.0f) << x;
  }
  // Over an unknown base, or without paint, a name stays unknown; a built-in name is not redefined.
  Resources::DefineTexture("test-no-base",
                           {"no-such-texture", [](const Vec3& c, float, float) { return c; }});
  Resources::DefineTexture("test-no-paint", {"concrete", nullptr});
  Resources::DefineTexture("grass", {"concrete", [](const Vec3&, float, float) { return Vec3(1.0f); }});
  std::vector<uint8_t> t, grass;
  EXPECT_FALSE(IsKnownTexture("test-no-base"));
  EXPECT_FALSE(GenerateTexture("test-no-base", 64, t));
  EXPECT_FALSE(GenerateTexture("test-no-paint", 64, t));
  ASSERT_TRUE(GenerateTexture("grass", 64, grass));
  EXPECT_NE(grass[0], 255);
  const auto after = KnownTextureNames();
  EXPECT_EQ(std::count(after.begin(), after.end(), "grass"), 1);
}

}  // namespace
}  // namespace gr
