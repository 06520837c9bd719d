// Screen layout of the UI widgets: where a UiRect lands on the screen, in pixels.
// Pure functions, so the anchoring rules are tested without a window.
#pragma once

#include "platform/immediate_gui.hpp"
#include "platform/math.hpp"

namespace gr {

class UiRect;

/// Reference pixels to screen pixels for a canvas: the screen height over the reference height,
/// so a layout keeps its proportions vertically and anchors absorb the extra width of wide screens.
float CanvasScale(float referenceHeight, float screenHeight);

/// The rectangle of a widget inside its parent's rectangle (both in screen pixels, y downwards).
/// Per axis: equal anchors place a box of `size` whose pivot sits at the anchor plus `offset`;
/// different anchors stretch between them, inset by `offset` (left/top) and `size` (right/bottom).
/// Offsets and sizes are reference pixels, multiplied by `scale`. Negative extents become 0.
PixelRect LayoutRect(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                     const Vec2& size, const PixelRect& parent, float scale);
PixelRect LayoutRect(const UiRect& rect, const PixelRect& parent, float scale);

/// The point of `r` at fractions (fx, fy) of its extent.
inline Vec2 RectPoint(const PixelRect& r, float fx, float fy) {
  return {r.x + fx * r.width, r.y + fy * r.height};
}

}  // namespace gr
