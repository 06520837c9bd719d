#include "cars/pursuit.hpp"

#include <algorithm>
#include <optional>

#include "cars/live_race.hpp"
#include "platform/game_time.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"

namespace gr {

void Pursuit::Start() { SetupCars(); }

void Pursuit::Update() {
  if (cars.empty()) {
    SetupCars();
    return;
  }
  if (Time().frameCount % 240 != 0) return;
  Replan();
}

void Pursuit::SetupCars() {
  cars.clear();
  LiveRace* race = LiveRace::Current();
  if (!race) return;
  cars.push_back(race->PlayerCar());
  if (!targetIsPlayer)
    for (const auto& opponent : race->OpponentCars()) cars.push_back(opponent);
}

void Pursuit::Replan() {
  struct Candidate {
    SceneObject* car;
    float distance;
  };
  const Vec3 here = gameObject().Position();
  std::vector<Candidate> candidates;
  candidates.reserve(cars.size());
  // A candidate removed since the list was built (a car that left the race) is no candidate.
  for (const auto& ref : cars)
    if (SceneObject* car = ref.Get()) candidates.push_back({car, glm::distance(car->Position(), here)});
  // Stable: at equal distance the list order decides, so the player's car wins a tie.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

  SceneObject* chosen = nullptr;
  if (!candidates.empty() && candidates.front().distance < distanceThreshold) chosen = candidates.front().car;

  SceneObject* target = chosen;
  if (!chosen || !LiveRace::PursuitOn()) {
    target = GetScene().Find(RouteTargetName);
    if (!target) {
      // Without the route target there is nothing sound to steer at: keep the last target.
      Log::Write("Pursuit: no object named WaypointTargetObjectPursuit2107; the target stays");
      return;
    }
  }
  Target = target;
  if (auto* driver = gameObject().GetComponent<AiDriver>()) driver->SetTarget(target);
}

}  // namespace gr
