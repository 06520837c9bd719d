// StartLights: the lamps on the start gantry follow the countdown: the red lamps light one by one
// at "3", "2" and "1", and at "Go!" they go out and the green ones light for a few seconds. It
// reads the race's countdown and sets the lamps' colours; nothing else.
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/material.hpp"

namespace gr {

class StartLights : public Component {
 public:
  /// The three red lamps in the order they light, and the green ones (one material).
  MaterialPtr red[3];
  MaterialPtr green;
  Color redOn{1.0f, 0.08f, 0.05f, 1.0f}, greenOn{0.2f, 1.0f, 0.3f, 1.0f};
  Color off{0.1f, 0.1f, 0.11f, 1.0f};
  /// Seconds the green lamps stay on after the start.
  float greenFor = 4.0f;

  void Start() override;
  void Update() override;

 private:
  std::string lastState_;
  float sinceGo_ = 0.0f;
};

}  // namespace gr
