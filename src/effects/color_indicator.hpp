// ColorIndicator: holds the colour picked in a colour picker and shows it on its image. When it
// starts it announces the colour ("SetColor" with an HSBColor) to the picker, broadcast from its
// parent; it takes "SetHue" (float) and "SetSaturationBrightness" (Vec2) from the picker's parts.
#pragma once

#include <any>
#include <string_view>

#include "effects/hsb_color.hpp"
#include "platform/component.hpp"

namespace gr {

class ColorIndicator : public Component {
 public:
  /// The picked colour.
  HSBColor color{0.0f, 1.0f, 1.0f, 1.0f};

  void Start() override;
  bool OnMessage(std::string_view name, const std::any& value) override;

 private:
  void ShowColor();
};

}  // namespace gr
