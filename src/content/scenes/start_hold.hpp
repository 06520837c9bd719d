// StartHold: keeps a car that is not on the grid (a pursuer) with the grid until "Go!". Until the
// live race's start signal nobody drives it, and from the countdown's first step it is held still,
// as the race holds the grid; at the signal it is let go and its AiDriver switched on. Without a
// live race it lets the car go at once.
#pragma once

#include "platform/component.hpp"

namespace gr {

class StartHold : public Component {
 public:
  void Update() override;
  /// Still waiting for the start signal.
  bool Holding() const { return holding; }

 private:
  bool holding = true;
};

}  // namespace gr
