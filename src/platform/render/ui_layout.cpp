/*
 * Turns canvas sizes and anchored widget rectangles into screen pixels; LayoutRect solves x and y
 * separately through the same LayoutAxis.
 */
#include "platform/render/ui_layout.hpp"

#include <algorithm>

#include "platform/widgets.hpp"

namespace gr {

float CanvasScale(float referenceHeight, float screenHeight, float minWidth, float screenWidth) {
  // The negated tests also catch NaN. A screen 1080 wide and 2400 high with reference height 720
  // and minWidth 720 gives min(3.33, 1.5) = 1.5.
  if (!(referenceHeight > 0.0f) || !(screenHeight > 0.0f)) return 1.0f;
  const float scale = screenHeight / referenceHeight;
  if (!(minWidth > 0.0f) || !(screenWidth > 0.0f)) return scale;
  return std::min(scale, screenWidth / minWidth);
}

namespace {
struct Span {
  float start, extent;
};

Span LayoutAxis(float aMin, float aMax, float pivot, float offset, float size, float parentStart,
                float parentExtent, float scale) {
  if (aMin == aMax) {
    float extent = std::max(0.0f, size * scale);
    float anchor = parentStart + aMin * parentExtent + offset * scale;
    return {anchor - pivot * extent, extent};
  }
  // Here size is the inset from the far edge: parent 0 to 1000, anchors 0 and 1, offset 10, size
  // 20 and scale 2 give 20 to 960, extent 940.
  float lo = parentStart + aMin * parentExtent + offset * scale;
  float hi = parentStart + aMax * parentExtent - size * scale;
  return {lo, std::max(0.0f, hi - lo)};
}
}  // namespace

PixelRect LayoutRect(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                     const Vec2& size, const PixelRect& parent, float scale) {
  Span x = LayoutAxis(anchorMin.x, anchorMax.x, pivot.x, offset.x, size.x, parent.x, parent.width, scale);
  Span y = LayoutAxis(anchorMin.y, anchorMax.y, pivot.y, offset.y, size.y, parent.y, parent.height, scale);
  return {x.start, y.start, x.extent, y.extent};
}

PixelRect LayoutRect(const UiRect& r, const PixelRect& parent, float scale) {
  return LayoutRect(r.anchorMin, r.anchorMax, r.pivot, r.offset, r.size, parent, scale);
}

}  // namespace gr
