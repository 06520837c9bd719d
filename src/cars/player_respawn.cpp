/*
 * Hides the respawn button at the start, then on every 150th frame shows or hides it depending on
 * whether the car is too far from its route progress point or upside down.
 */
#include "cars/player_respawn.hpp"

#include "cars/live_race.hpp"
#include "platform/game_time.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/route_tracker.hpp"

namespace gr {

void PlayerRespawn::Start() {
  if (LiveRace* race = LiveRace::Current())
    if (SceneObject* button = race->RespawnButtonObject()) button->SetActive(false);
}

bool PlayerRespawn::NeedsRespawn(const RoutePoint& progress, const SceneObject& car) {
  const float d = glm::distance(progress.position, car.Position());
  // A car lying exactly on its side has an up height of 0 and does not count; only below that does
  // it.
  const bool upsideDown = car.Up().y < 0.0f;
  return d > distanceThreshold || upsideDown;
}

void PlayerRespawn::Update() {
  if (Time().frameCount % 150 != 0) return;
  LiveRace* race = LiveRace::Current();
  if (!race) return;
  SceneObject* player = race->PlayerCar();
  SceneObject* button = race->RespawnButtonObject();
  if (!player || !button) return;
  auto* tracker = player->GetComponent<RouteTracker>();
  if (!tracker) return;
  button->SetActive(NeedsRespawn(tracker->ProgressPoint(), gameObject()));
}

}  // namespace gr
