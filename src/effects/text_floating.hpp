// TextFloating: bobs its element up and down. Every frame the world height gains
// 0.1 - pingpong(t, 0.2) on game time; over one 0.4 s period the steps add up to about zero,
// so the element swings about where it started (the swing grows with the frame rate).
#pragma once

#include "platform/component.hpp"

namespace gr {

class TextFloating : public Component {
 public:
  /// Moves the element's world position by the step in y; x and z stay.
  void Update() override;

 private:
  static constexpr float waveLength = 0.2f;    // seconds
  static constexpr float centreOffset = 0.1f;  // world units per frame
};

}  // namespace gr
