// Rich-text tags of the labels.
#include <gtest/gtest.h>

#include "platform/render/font_set.hpp"
#include "platform/render/rich_text.hpp"

namespace gr {
namespace {

// Covers label text from markup to glyphs: tags become spans carrying text, weight, colour and a
// line-start flag, stripping keeps only the visible text, and one font set is loaded repeatedly at
// different heights. The parsing tests need no font; the last test is skipped where no suitable
// one is found.
TEST(RenderRichText, BoldAndColourTagsMakeSpans) {
  std::vector<RichSpan> s;
  ParseRichText("Lap <b>2</b>/<color=#FF0000>3</color>", Color(1.0f), s);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].text, "Lap ");
  EXPECT_FALSE(s[0].bold);
  EXPECT_EQ(s[1].text, "2");
  EXPECT_TRUE(s[1].bold);
  EXPECT_EQ(s[2].text, "/");
  EXPECT_EQ(s[3].text, "3");
  EXPECT_EQ(s[3].color, Color(1, 0, 0, 1));
}

TEST(RenderRichText, ColourForms) {
  struct Case {
    const char* text;
    Color expected;
  };
  // Eight digits carry alpha last, so 80 gives 128 / 255, about 0.502. Three digits are one per
  // channel, so f is full blue.
  const Case cases[] = {
      {"<color=#00FF0080>x</color>", {0, 1, 0, 128.0f / 255.0f}}, {"<color=#00f>x</color>", {0, 0, 1, 1}},
      {"<color=yellow>x</color>", {1, 0.92f, 0.016f, 1}},         {"<color=\"red\">x</color>", {1, 0, 0, 1}},
      {"<color=nonsense>x</color>", {0.5f, 0.5f, 0.5f, 1}},  // unknown: the colour stays
  };
  for (const auto& c : cases) {
    std::vector<RichSpan> s;
    // The grey base differs from each named or hex colour here, so the unknown name shows that it
    // falls back to the caller's colour.
    ParseRichText(c.text, Color(0.5f, 0.5f, 0.5f, 1), s);
    ASSERT_EQ(s.size(), 1u) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s[0].color[i], c.expected[i], 1e-3f) << c.text;
  }
}

TEST(RenderRichText, LinesUnknownTagsAndLookalikes) {
  EXPECT_EQ(StripRichText("<i>Select</i> <size=40>location</size>"), "Select location");
  // Angle brackets that form no tag must survive as text.
  EXPECT_EQ(StripRichText("a < b and c > d"), "a < b and c > d");
  EXPECT_EQ(StripRichText("<b>unclosed"), "unclosed");
  EXPECT_EQ(StripRichText("</color></b>stray closers"), "stray closers");
  std::vector<RichSpan> s;
  ParseRichText("Lap 1/3\n\nPosition 4/4", Color(1.0f), s);
  // The empty middle span stands for the blank line; dropping it would pull the last line up.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_FALSE(s[0].newLine);
  EXPECT_TRUE(s[1].newLine);
  EXPECT_EQ(s[1].text, "");
  EXPECT_TRUE(s[2].newLine);
  EXPECT_EQ(StripRichText("Привет, <b>мир</b>"), "Привет, мир");
}

// The window builds the atlas on another thread before ImGui has a context, and rebuilds it
// from the same file when the window's height changes a lot.
TEST(RenderFonts, TheAtlasIsBuiltWithoutAnImGuiContextAndRebuiltForANewHeight) {
  FontSet fonts;
  if (FontSet::FindFontFile().empty()) GTEST_SKIP() << "no font with Cyrillic glyphs here";
  for (float height : {720.0f, 1440.0f, 360.0f}) {
    SCOPED_TRACE(height);
    std::string error;
    ASSERT_TRUE(fonts.Load(height, &error)) << error;
    EXPECT_FALSE(fonts.NeedsReload(height));
    EXPECT_NE(fonts.GuiFont(), nullptr);
    // Latin A, Cyrillic я and Ж, and the multiplication sign.
    for (unsigned int c : {0x41u, 0x44Fu, 0x416u, 0xD7u}) EXPECT_TRUE(fonts.HasGlyph(c)) << std::hex << c;
  }
  // The last load was for 360, so 1440 is four times the current height.
  EXPECT_TRUE(fonts.NeedsReload(1440.0f));
}

}  // namespace
}  // namespace gr
