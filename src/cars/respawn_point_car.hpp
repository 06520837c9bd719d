// RespawnPointCar: a spawn point that, when the scene starts, creates one named car from a
// template at its own position and rotation, gives it the track's route, and points its AiDriver
// at the car's look-ahead target as soon as the car's RouteTracker has made it. It never spawns
// again. The car is no part of the race: not in the standings, not held at the start, not chased.
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"

namespace gr {

class SceneObject;

class RespawnPointCar : public Component {
 public:
  /// Name given to the spawned car; must be unique in the scene (the target is found by it).
  std::string CarName;
  Template CarTemplate;
  /// The spawned car; absent when the copy yielded nothing or the car was removed.
  Ref<SceneObject> car;
  /// True once the car's AiDriver has its target.
  bool initialized = false;

  /// The spawn. Without an object "Waypoints" holding a WaypointRoute nothing is spawned (logged):
  /// a car with no route would only circle its spawn point.
  void Start() override;
  /// The hook-up, retried every frame until the car's look-ahead target exists.
  void Update() override;
};

}  // namespace gr
