/*
 * Places the thumb from two sources: a drag also reports the point with OnDrag, while SetDragPoint
 * stops after placing it, which keeps colour messages from looping.
 */
#include "effects/draggable.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void Draggable::BeginDrag(const Vec3& point) {
  dragging = true;
  DragTo(point);
}

void Draggable::DragTo(const Vec3& point) {
  if (!dragging) return;
  MoveThumb(point);
  // Sends the stored point, not the argument: 1.3 goes out as 1, and a fixed axis keeps its old
  // value.
  gameObject().SendMessage("OnDrag", point_);
}

bool Draggable::OnMessage(std::string_view name, const std::any& value) {
  if (name != "SetDragPoint") return false;
  if (const auto* p = std::any_cast<Vec3>(&value))
    MoveThumb(*p);
  else
    Log::Write("Draggable: SetDragPoint without a point");
  return true;
}

void Draggable::MoveThumb(const Vec3& point) {
  if (!fixX) point_.x = std::clamp(point.x, 0.0f, 1.0f);
  if (!fixY) point_.y = std::clamp(point.y, 0.0f, 1.0f);
  SceneObject* t = thumb.Get();
  if (!t) return;
  if (auto* rect = t->GetComponent<UiRect>()) {
    // UI anchors count y downwards from the top edge.
    rect->anchorMin = rect->anchorMax = Vec2(point_.x, 1.0f - point_.y);
  }
}

}  // namespace gr
