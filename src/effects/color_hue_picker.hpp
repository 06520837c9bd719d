// ColorHuePicker: the hue strip of a colour picker. It turns the picker's colour into the
// position of the strip's drag point and a drag into the picked hue: x of the point is the hue,
// both ways, unchanged.
#pragma once

#include <any>
#include <string_view>

#include "platform/component.hpp"

namespace gr {

class ColorHuePicker : public Component {
 public:
  /// "SetColor" (HSBColor): sends "SetDragPoint" with (h, 0, 0) to this object's components.
  /// "OnDrag" (Vec3): broadcasts "SetHue" with its x from the parent (this object when a root).
  bool OnMessage(std::string_view name, const std::any& value) override;
};

}  // namespace gr
