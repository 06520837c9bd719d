/*
 * Keeps the picker's colour as hue, saturation and brightness and repaints the image whenever a
 * message changes them. Start announces the whole colour once; later changes are only shown, not
 * broadcast again.
 */
#include "effects/color_indicator.hpp"

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void ColorIndicator::Start() {
  ShowColor();
  // From the parent, so the strip and the field beside this indicator hear it too.
  SceneObject* from = gameObject().Parent() ? gameObject().Parent() : &gameObject();
  from->BroadcastMessage("SetColor", color);
}

bool ColorIndicator::OnMessage(std::string_view name, const std::any& value) {
  if (name == "SetHue") {
    // any_cast wants the exact type: a double is logged and the colour stays.
    if (const auto* hue = std::any_cast<float>(&value)) {
      color.h = *hue;
      ShowColor();
    } else {
      Log::Write("ColorIndicator: SetHue without a float");
    }
    return true;
  }
  if (name == "SetSaturationBrightness") {
    if (const auto* sb = std::any_cast<Vec2>(&value)) {
      // The hue is kept, so dragging in the field changes only these two.
      color.s = sb->x;
      color.b = sb->y;
      ShowColor();
    } else {
      Log::Write("ColorIndicator: SetSaturationBrightness without a Vec2");
    }
    return true;
  }
  return false;
}

void ColorIndicator::ShowColor() {
  if (auto* image = gameObject().GetComponent<Image>()) image->color = color.ToColor();
}

}  // namespace gr
