// The screen UI of a scene as a flat list: every active widget under a Canvas with its screen
// rectangle, opacity and clip, in drawing order (canvases by sort order, then in the order they
// were made; below each the object tree depth first, parents before children). Canvases and
// world labels come from the scene's lists. The painter draws the list, the input routes pointers
// over it from the top down. Rebuilt every frame into the same storage.
#pragma once

#include <vector>

#include "platform/immediate_gui.hpp"
#include "platform/math.hpp"

namespace gr {

class Scene;
class SceneObject;
class Image;
class TextLabel;
class RichTextLabel;
class WorldTextLabel;
class Button;
class Toggle;
class Dropdown;
class TextInput;
class TableView;
class MapWidget;
class PointerDragTarget;

struct UiElement {
  SceneObject* object = nullptr;
  PixelRect rect;
  /// Drawing and hits are limited to this (the screen, or an enclosing table's viewport).
  PixelRect clip;
  /// Product of the CanvasRenderer opacities of the object and its ancestors.
  float alpha = 1.0f;
  /// Reference pixels to screen pixels of the element's canvas.
  float scale = 1.0f;
  /// Index of the enclosing table's element, -1 when not inside a table.
  int table = -1;
  Image* image = nullptr;
  TextLabel* label = nullptr;
  RichTextLabel* richLabel = nullptr;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  Dropdown* dropdown = nullptr;
  TextInput* input = nullptr;
  TableView* tableView = nullptr;
  MapWidget* map = nullptr;
  PointerDragTarget* drag = nullptr;

  /// Takes pointer presses: a control, a drag target, a table, or an image that can be seen.
  bool Blocks() const;
};

struct WorldLabel {
  WorldTextLabel* label = nullptr;
  Vec3 position{0.0f};
};

class UiTree {
 public:
  /// Collects the scene's widgets for a screen of `width` x `height` pixels; TouchControl objects
  /// (and what is below them) only while the engine's input wants touch controls.
  void Build(Scene& scene, int width, int height);
  const std::vector<UiElement>& Elements() const { return elements_; }
  const std::vector<WorldLabel>& WorldLabels() const { return worldLabels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  /// The topmost element at a pixel that takes presses, or -1.
  int HitTest(float x, float y) const;
  /// Index of the element of an object, or -1.
  int IndexOf(const SceneObject* object) const;

 private:
  struct CanvasRoot {
    SceneObject* object;
    int sortOrder;
    size_t order;
  };
  void Collect(SceneObject& o, const PixelRect& parentRect, const PixelRect& clip, float alpha, float scale,
               int table);

  std::vector<UiElement> elements_;
  std::vector<WorldLabel> worldLabels_;
  std::vector<CanvasRoot> canvases_;
  bool touchControls_ = false;
  int width_ = 0, height_ = 0;
};

/// Intersection of two rectangles (empty rectangles have zero extent).
PixelRect Intersect(const PixelRect& a, const PixelRect& b);

}  // namespace gr
