// Draws the screen widgets, the world-space labels and the ad placeholders with Dear ImGui draw
// lists. Image sprites it knows: "" (a box), "rounded", "round" (a disc), "ring", "arrow-left",
// "arrow-right", "arrow-up", "arrow-down", "pause", "frame" (an outline); others draw as a box.
#pragma once

#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/render/rich_text.hpp"

struct ImDrawList;
struct ImFont;

namespace gr {

class FontSet;
class UiTree;
class UiInput;
class AdOverlay;
struct UiElement;
enum class TextAlign;

class UiPainter {
 public:
  explicit UiPainter(const FontSet& fonts) : fonts_(&fonts) {}

  /// World-space labels at their projected positions, far ones first; nothing without a camera.
  void DrawWorldLabels(const UiTree& tree, const Mat4& viewProj, const Vec3& cameraPos, ImDrawList* dl);
  /// Every element of the tree in order, then the open dropdown's list on top.
  void DrawWidgets(const UiTree& tree, const UiInput& input, ImDrawList* dl, double seconds);
  /// Banners at the top centre (320 x 50 reference pixels for the usual size) and the topmost
  /// full-screen ad with its close button.
  void DrawAds(const AdOverlay& overlay, int width, int height, ImDrawList* dl);

 private:
  void DrawElement(const UiElement& e, const UiInput& input, ImDrawList* dl, double seconds);
  /// Draws `text` in `rect`; with `fit`, a text wider than the rectangle shrinks (FittedSize).
  void DrawText(ImDrawList* dl, const char* text, float size, const Vec4& rect, TextAlign align,
                const Color& color, bool outline = false, bool fit = true);
  /// The size `text` is drawn at in a box `width` wide (FittedTextSize of its widest line).
  float FittedSize(const char* text, float size, float width) const;
  void DrawRich(ImDrawList* dl, const char* text, float size, const Vec4& rect, TextAlign align,
                const Color& color, float alpha);

  const FontSet* fonts_;
  std::vector<RichSpan> spans_;
  std::vector<int> order_;
  std::string text_;
};

}  // namespace gr
