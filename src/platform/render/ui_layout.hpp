// Screen layout of the UI widgets: where a UiRect lands on the screen, in pixels.
// Pure functions, so the anchoring rules are tested without a window.
#pragma once

#include "platform/immediate_gui.hpp"
#include "platform/math.hpp"

namespace gr {

class UiRect;

/// Reference pixels to screen pixels for a canvas: the screen height over the reference height,
/// so a layout keeps its proportions vertically and anchors absorb the extra width of wide screens.
/// With a `minWidth` (reference pixels, 0 for none) a screen too narrow for it, an upright phone,
/// scales down until that width fits across it.
float CanvasScale(float referenceHeight, float screenHeight, float minWidth = 0.0f, float screenWidth = 0.0f);

/// The rectangle of a widget inside its parent's rectangle (both in screen pixels, y downwards).
/// Per axis: equal anchors place a box of `size` whose pivot sits at the anchor plus `offset`;
/// different anchors stretch between them, inset by `offset` (left/top) and `size` (right/bottom).
/// Offsets and sizes are reference pixels, multiplied by `scale`. Negative extents become 0.
PixelRect LayoutRect(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                     const Vec2& size, const PixelRect& parent, float scale);
PixelRect LayoutRect(const UiRect& rect, const PixelRect& parent, float scale);

/// The size a text `textWidth` wide at `size` is drawn at in a box `boxWidth` wide: a text a little
/// too wide (a longer translation, a long name) shrinks to fit, down to half its size; beyond that it
/// runs over, as the box's owner would rather see it.
inline float FittedTextSize(float textWidth, float size, float boxWidth) {
  if (boxWidth <= 0.0f || textWidth <= boxWidth) return size;
  const float fitted = size * boxWidth / textWidth;
  return fitted > size * 0.5f ? fitted : size * 0.5f;
}

/// The point of `r` at fractions (fx, fy) of its extent.
inline Vec2 RectPoint(const PixelRect& r, float fx, float fy) {
  return {r.x + fx * r.width, r.y + fy * r.height};
}

}  // namespace gr
