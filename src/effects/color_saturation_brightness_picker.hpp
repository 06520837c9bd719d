// ColorSaturationBrightnessPicker: the saturation-brightness field of a colour picker, with a
// Draggable on the same object (x saturation, y brightness). It shows the current hue on its
// image, follows "SetHue" (float) and "SetColor" (HSBColor), and turns a drag ("OnDrag", Vec3)
// into "SetSaturationBrightness" (Vec2) broadcast from its parent.
#pragma once

#include <any>
#include <string_view>

#include "platform/component.hpp"

namespace gr {

class ColorSaturationBrightnessPicker : public Component {
 public:
  bool OnMessage(std::string_view name, const std::any& value) override;
  float Hue() const { return hue_; }

 private:
  void ShowHue();
  float hue_ = 0.0f;
};

}  // namespace gr
