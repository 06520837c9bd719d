// Draggable: the drag handle of a colour picker's strip or field. Points are fractions of its
// rectangle, x to the right and y upwards, each 0..1 (on a hue strip x is the hue). A pointer
// held on it (the UI layer's PointerDragTarget calls) or a script drives BeginDrag/DragTo/EndDrag;
// each drag step sends "OnDrag" with the point (Vec3) to the components of this object.
// "SetDragPoint" (Vec3) moves the thumb only.
#pragma once

#include <any>
#include <string_view>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/widgets.hpp"

namespace gr {

class SceneObject;

class Draggable : public PointerDragTarget {
 public:
  /// The thumb keeps its x (fixX) or its y (fixY) whatever the drag point.
  bool fixX = false;
  bool fixY = false;
  /// The thumb's object; its UiRect anchor follows the point.
  Ref<SceneObject> thumb;
  /// Between BeginDrag and EndDrag.
  bool dragging = false;

  void BeginDrag(const Vec3& point);
  /// Moves the thumb and sends "OnDrag"; ignored while not dragging.
  void DragTo(const Vec3& point);
  void EndDrag() { dragging = false; }
  /// The thumb's point.
  const Vec3& Point() const { return point_; }

  bool OnMessage(std::string_view name, const std::any& value) override;

  // A pointer held on the handle drags it.
  void OnPointerDown(Vec2 point) override { BeginDrag(Vec3(point, 0.0f)); }
  void OnPointerDrag(Vec2 point) override { DragTo(Vec3(point, 0.0f)); }
  void OnPointerUp() override { EndDrag(); }

 private:
  /// Clamps to the rectangle, keeps the fixed axes, moves the thumb.
  void MoveThumb(const Vec3& point);
  Vec3 point_{0.0f, 0.5f, 0.0f};
};

}  // namespace gr
