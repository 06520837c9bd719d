// MapWidget: a small map drawn inside its UiRect — an outline and coloured dots, in coordinates
// 0..1 across the rectangle (x right, y down). The game fills it; the UI layer draws it.
#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class MapWidget : public Component {
 public:
  struct Dot {
    Vec2 at;
    Color color;
    float radius;  // reference pixels
  };
  std::vector<Vec2> outline;  // closed loop
  Color outlineColor{1, 1, 1, 0.85f};
  float outlineWidth = 3.0f;
  Color background{0, 0, 0, 0.35f};
  std::vector<Dot> dots;  // drawn in order: later on top
};

}  // namespace gr
