// TrackerTargetLink: points the car's AiDriver at the look-ahead target that the car's own
// RouteTracker makes when it starts, so an AI car follows the route without a scene wiring it.
#pragma once

#include "platform/component.hpp"

namespace gr {

class TrackerTargetLink : public Component {
 public:
  /// Once the tracker's target exists: gives it to an AiDriver that has no target yet, then rests.
  /// A target chosen by someone else first (a pursuer, a spawn point) is left alone.
  void Update() override;
  bool Linked() const { return linked; }

 private:
  bool linked = false;
};

}  // namespace gr
