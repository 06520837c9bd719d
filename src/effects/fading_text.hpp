// FadingText: a world-space label that rises and fades out soon after it appears, so countdown
// texts made a second apart at the same spot do not pile up while they wait to be removed.
#pragma once

#include "platform/component.hpp"

namespace gr {

class FadingText : public Component {
 public:
  /// Seconds of game time fully shown, then seconds of fading.
  float holdSeconds = 0.55f;
  float fadeSeconds = 0.35f;
  /// Rise in world units per second of game time.
  float riseSpeed = 0.8f;

  void Start() override;
  void Update() override;

 private:
  double born_ = 0.0;
  float alpha_ = 1.0f;
};

}  // namespace gr
