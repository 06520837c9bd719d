// PlayerRespawn: every 150 frames shows the respawn button when the player's car is more than
// 5 units from its progress point or upside down, and hides it otherwise.
#pragma once

#include "platform/component.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {

class SceneObject;

class PlayerRespawn : public Component {
 public:
  void Start() override;
  /// On frames whose running count is a multiple of 150; a frame on which the race controller,
  /// its player, the player's RouteTracker or the button is missing changes nothing.
  void Update() override;
  /// The watch's test: more than 5 units from `progress`, or the car's up axis pointing below
  /// the horizon.
  static bool NeedsRespawn(const RoutePoint& progress, const SceneObject& car);

 private:
  static constexpr float distanceThreshold = 5.0f;
};

}  // namespace gr
