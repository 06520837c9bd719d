// BlinkingText: fades its element in and out on game time: the opacity of its canvas renderer
// is pingpong(t, 1), from invisible to opaque in 1 s and back in the next. It holds while paused.
#pragma once

#include "platform/component.hpp"

namespace gr {

class BlinkingText : public Component {
 public:
  /// Sets the opacity; an element without a canvas renderer is left alone.
  void Update() override;

 private:
  static constexpr float waveLength = 1.0f;  // seconds
};

}  // namespace gr
