/*
 * Translates between the picker's colour messages and the strip's drag point. SetColor is passed
 * to this object's own components, while OnDrag is broadcast from the parent, so parts beside the
 * strip hear the new hue.
 */
#include "effects/color_hue_picker.hpp"

#include "effects/hsb_color.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"

namespace gr {

bool ColorHuePicker::OnMessage(std::string_view name, const std::any& value) {
  if (name == "SetColor") {
    if (const auto* color = std::any_cast<HSBColor>(&value))
      gameObject().SendMessage("SetDragPoint", Vec3(color->h, 0.0f, 0.0f));
    else
      Log::Write("ColorHuePicker: SetColor without an HSBColor");
    // Counts as handled even with a wrong payload.
    return true;
  }
  if (name == "OnDrag") {
    if (const auto* point = std::any_cast<Vec3>(&value)) {
      SceneObject* from = gameObject().Parent() ? gameObject().Parent() : &gameObject();
      from->BroadcastMessage("SetHue", point->x);
    } else {
      Log::Write("ColorHuePicker: OnDrag without a point");
    }
    return true;
  }
  return false;
}

}  // namespace gr
