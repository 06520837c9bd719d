#include "cars/respawn_point_car.hpp"

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {

void RespawnPointCar::Start() {
  SceneObject* waypoints = GetScene().Find("Waypoints");
  WaypointRoute* route = waypoints ? waypoints->GetComponent<WaypointRoute>() : nullptr;
  if (!route) {
    Log::Write("RespawnPointCar " + CarName + ": no route \"Waypoints\" in the scene; no car spawned");
    return;
  }
  car = GetScene().Instantiate(CarTemplate, gameObject().Position(), gameObject().Rotation());
  SceneObject* spawned = car.Get();
  if (!spawned) return;
  if (auto* tracker = spawned->GetComponent<RouteTracker>()) tracker->SetRoute(route);
  // Before the car's components start, so its tracker names the look-ahead target after it.
  spawned->SetName(CarName);
}

void RespawnPointCar::Update() {
  if (initialized) return;
  SceneObject* spawned = car.Get();
  if (!spawned) return;
  AiDriver* driver = spawned->GetComponent<AiDriver>();
  SceneObject* target = GetScene().Find(spawned->Name() + " Waypoint Target");
  if (!target) return;
  target->SetPosition(gameObject().Position());
  if (driver) driver->SetTarget(target);
  // As a child the target goes with the car if the car is removed.
  target->SetParent(spawned, true);
  initialized = true;
  spawned->SetName(CarName);
}

}  // namespace gr
