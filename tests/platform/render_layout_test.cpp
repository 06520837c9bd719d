// Screen layout of widget rectangles: anchors, pivots, stretching, canvas scale.
#include <gtest/gtest.h>

#include "platform/render/ui_layout.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

PixelRect Screen(float w, float h) { return {0.0f, 0.0f, w, h}; }

void ExpectRect(const PixelRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(RenderLayout, CanvasScaleFollowsScreenHeight) {
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 720.0f), 1.0f);
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 1080.0f), 1.5f);
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 600.0f), 600.0f / 720.0f);
  // Nonsense reference or screen sizes fall back to 1 rather than dividing by zero.
  EXPECT_FLOAT_EQ(CanvasScale(0.0f, 600.0f), 1.0f);
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 0.0f), 1.0f);
  // A minimum width caps the scale on narrow screens only.
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 720.0f, 960.0f, 1280.0f), 1.0f);
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 1830.0f, 960.0f, 824.0f), 824.0f / 960.0f);
  EXPECT_FLOAT_EQ(CanvasScale(720.0f, 1830.0f, 0.0f, 824.0f), 1830.0f / 720.0f);
}

TEST(RenderLayout, PointAnchorPlacesPivotAtAnchorPlusOffset) {
  // Centre pivot at the screen centre.
  ExpectRect(LayoutRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 50}, Screen(1280, 720), 1.0f),
             540, 335, 200, 50);
  // Top-left pivot at the top-left corner, offset 10 right and 20 down, at scale 2.
  ExpectRect(LayoutRect({0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 30}, Screen(1920, 1440), 2.0f), 20, 40, 200,
             60);
  // Bottom-right pivot at the bottom-right corner.
  ExpectRect(LayoutRect({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, Screen(1280, 720), 1.0f), 1170, 670,
             100, 40);
}

TEST(RenderLayout, StretchInsetsPerAxis) {
  // Full stretch with insets left 10, top 20, right 30, bottom 40.
  ExpectRect(LayoutRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 20}, {30, 40}, Screen(1280, 720), 1.0f), 10, 20,
             1240, 660);
  // A bar across the top: x stretches, y is a fixed 60 high at the top edge.
  ExpectRect(LayoutRect({0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 0}, {0, 60}, Screen(1000, 500), 1.0f), 0, 0, 1000,
             60);
  // Insets larger than the parent leave an empty rectangle, not a negative one.
  PixelRect r = LayoutRect({0, 0}, {1, 1}, {0, 0}, {600, 0}, {600, 0}, Screen(1000, 500), 1.0f);
  EXPECT_EQ(r.width, 0.0f);
}

TEST(RenderLayout, NestedRectsAreRelativeToTheParent) {
  UiRect panel;
  panel.anchorMin = panel.anchorMax = {0.5f, 0.5f};
  panel.size = {400, 300};
  PixelRect p = LayoutRect(panel, Screen(1280, 720), 1.0f);
  UiRect child;
  child.anchorMin = child.anchorMax = {1.0f, 0.0f};
  child.pivot = {1.0f, 0.0f};
  child.size = {50, 50};
  ExpectRect(LayoutRect(child, p, 1.0f), p.x + 350, p.y, 50, 50);
}

// From 4:3 to 21:9 and from 800x600 up, corner-anchored controls stay in their corners at the
// same scale and a centred panel stays centred and on screen.
TEST(RenderLayout, AnchorsHoldAcrossAspectRatios) {
  struct ScreenSize {
    float w, h;
  };
  const ScreenSize sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2560, 1080}, {3440, 1440}};
  for (auto s : sizes) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    float k = CanvasScale(720.0f, s.h);
    // Pause button: top-right corner, 20 reference pixels in.
    PixelRect pause = LayoutRect({1, 0}, {1, 0}, {1, 0}, {-20, 20}, {90, 90}, Screen(s.w, s.h), k);
    EXPECT_NEAR(pause.x + pause.width, s.w - 20 * k, 1e-2f);
    EXPECT_NEAR(pause.y, 20 * k, 1e-2f);
    EXPECT_NEAR(pause.height / s.h, 90.0f / 720.0f, 1e-5f);
    // Accelerate: bottom-right; steer left: bottom-left. They never overlap.
    PixelRect accel = LayoutRect({1, 1}, {1, 1}, {1, 1}, {-30, -30}, {160, 160}, Screen(s.w, s.h), k);
    PixelRect left = LayoutRect({0, 1}, {0, 1}, {0, 1}, {30, -30}, {160, 160}, Screen(s.w, s.h), k);
    EXPECT_NEAR(accel.y + accel.height, s.h - 30 * k, 1e-2f);
    EXPECT_LT(left.x + left.width, accel.x);
    // Centred results panel 900 reference pixels wide fits on every screen down to 4:3.
    PixelRect panel =
        LayoutRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 560}, Screen(s.w, s.h), k);
    EXPECT_NEAR(panel.x + panel.width / 2, s.w / 2, 1e-2f);
    EXPECT_GE(panel.x, 0.0f);
    EXPECT_LE(panel.x + panel.width, s.w);
  }
}

}  // namespace
}  // namespace gr
