// For the layout tests: rectangles on a screen (what stands where, and whether two meet), and the
// game's fonts to measure texts with.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <cfloat>
#include <string>
#include <vector>

#include "platform/render/font_set.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/scene_object.hpp"

namespace gr::test {

struct Box {
  std::string what;
  PixelRect rect;
  const SceneObject* object = nullptr;  // null for world labels and the banner
};

inline bool Overlap(const PixelRect& a, const PixelRect& b) {
  const float e = 0.5f;  // touching edges are fine
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

inline bool Inside(const PixelRect& inner, const PixelRect& outer) {
  const float e = 1.0f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e &&
         inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

inline std::string Describe(const PixelRect& r) {
  return "(" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + ")";
}

/// Every box stands on the screen and clear of every other, but for a caption or a read-out inside
/// its own control or dial.
inline void ExpectOnScreenAndApart(const std::vector<Box>& boxes, const PixelRect& screen) {
  for (const Box& b : boxes) EXPECT_TRUE(Inside(b.rect, screen)) << b.what << " " << Describe(b.rect);
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      if (a.object && b.object &&
          (a.object == b.object || a.object->IsDescendantOf(b.object) || b.object->IsDescendantOf(a.object)))
        continue;
      EXPECT_FALSE(Overlap(a.rect, b.rect))
          << a.what << " " << Describe(a.rect) << " overlaps " << b.what << " " << Describe(b.rect);
    }
}

/// ImGui's context and the game's fonts, made once for a suite of layout tests.
struct LayoutFonts {
  static void Open() {
    ImGui::CreateContext();
    fonts = new FontSet;
  }
  static void Close() {
    delete fonts;
    fonts = nullptr;
    ImGui::DestroyContext();
  }
  /// The fonts sized for a screen `height` pixels high, as the window loads them.
  static void Load(int height) {
    std::string error;
    fonts->Load(static_cast<float>(height), &error);
  }
  static float TextWidth(const std::string& text, float size) {
    return fonts->Pick(size)->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()).x;
  }
  static inline FontSet* fonts = nullptr;
};

}  // namespace gr::test
