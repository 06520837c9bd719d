// AdaptiveColor: when it starts, colours its element by the colour whose name its parent's
// name contains ("LabelRed" is red) and translates the element's text. A parent name without a
// colour name is a scene mistake: it is logged and the element keeps its colour and its text.
#pragma once

#include "platform/component.hpp"

namespace gr {

class AdaptiveColor : public Component {
 public:
  void Start() override;
};

}  // namespace gr
