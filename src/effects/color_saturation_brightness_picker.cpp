/*
 * Remembers only the hue, to paint the field; saturation and brightness pass straight through as
 * the drag point. SetColor updates both hue and thumb, SetHue the hue alone, so a new hue leaves
 * the thumb in place.
 */
#include "effects/color_saturation_brightness_picker.hpp"

#include "effects/hsb_color.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

bool ColorSaturationBrightnessPicker::OnMessage(std::string_view name, const std::any& value) {
  if (name == "SetHue") {
    if (const auto* hue = std::any_cast<float>(&value)) {
      hue_ = *hue;
      ShowHue();
    } else {
      Log::Write("ColorSaturationBrightnessPicker: SetHue without a float");
    }
    return true;
  }
  if (name == "SetColor") {
    if (const auto* color = std::any_cast<HSBColor>(&value)) {
      hue_ = color->h;
      ShowHue();
      // Draggable answers SetDragPoint without sending OnDrag, so a SetColor does not come back as
      // SetSaturationBrightness.
      gameObject().SendMessage("SetDragPoint", Vec3(color->s, color->b, 0.0f));
    } else {
      Log::Write("ColorSaturationBrightnessPicker: SetColor without an HSBColor");
    }
    return true;
  }
  if (name == "OnDrag") {
    if (const auto* point = std::any_cast<Vec3>(&value)) {
      // Starting at the parent reaches an indicator beside this field; a root object broadcasts
      // from itself.
      SceneObject* from = gameObject().Parent() ? gameObject().Parent() : &gameObject();
      from->BroadcastMessage("SetSaturationBrightness", Vec2(point->x, point->y));
    } else {
      Log::Write("ColorSaturationBrightnessPicker: OnDrag without a point");
    }
    return true;
  }
  return false;
}

void ColorSaturationBrightnessPicker::ShowHue() {
  // The field shows the fully saturated, fully bright hue; the renderer shades it.
  if (auto* image = gameObject().GetComponent<Image>()) image->color = HSBColor(hue_, 1.0f, 1.0f).ToColor();
}

}  // namespace gr
