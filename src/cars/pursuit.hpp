// Pursuit: a police car's chase. Every 240th frame it points its own AiDriver at the nearest
// candidate car closer than 300 units, or, when none is that close or pursuit mode is off, at
// the scene's route target object "WaypointTargetObjectPursuit2107" so that it follows the route.
#pragma once

#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class Pursuit : public Component {
 public:
  /// True: only the player's car is a candidate; false: the player's car and every opponent.
  bool targetIsPlayer = false;
  /// The candidates, player's car first; built once, from the live race controller.
  std::vector<Ref<SceneObject>> cars;
  /// What the pursuer drives toward since the last re-plan.
  Ref<SceneObject> Target;

  void Start() override;
  /// Builds the candidates while they are missing; re-plans on frames whose count is a multiple
  /// of 240.
  void Update() override;
  /// Replaces `cars` with the live race controller's player (and opponents unless targetIsPlayer);
  /// empty when no controller is live.
  void SetupCars();

  static constexpr std::string_view RouteTargetName = "WaypointTargetObjectPursuit2107";

 private:
  void Replan();

  static constexpr float distanceThreshold = 300.0f;
};

}  // namespace gr
