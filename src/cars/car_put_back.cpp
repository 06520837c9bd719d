#include "cars/car_put_back.hpp"

#include <algorithm>

#include "cars/live_race.hpp"
#include "platform/game_time.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {

void CarPutBack::Update() {
  if (Time().frameCount % 30 != 0) return;
  SceneObject& car = gameObject();
  if (LiveRace* race = LiveRace::Current(); race && race->PlayerCar() == &car) return;
  auto* tracker = car.GetComponent<RouteTracker>();
  auto* body = car.GetComponent<RigidBody>();
  // Without a route there is nowhere to go back to; a held car is where the race put it.
  if (!tracker || !tracker->Route() || !body || body->IsKinematic()) {
    lostSince = -1.0;
    return;
  }
  const RoutePoint point = tracker->ProgressPoint();
  const Vec3 p = car.Position();
  const float across = glm::length(Vec2(p.x - point.position.x, p.z - point.position.z));
  const bool below = p.y < point.position.y - belowRoad;
  const bool outside = barrierOffset > 0.0f && across > barrierOffset + outsideMargin;
  const bool overturned = car.Up().y < minUp;
  if (!below && !outside && !overturned) {
    lostSince = -1.0;
    return;
  }
  const double now = Time().time;
  if (lostSince < 0.0) lostSince = now;
  if (now - lostSince >= static_cast<double>(lostSeconds)) PutBack();
}

void CarPutBack::PutBack() {
  SceneObject& car = gameObject();
  auto* tracker = car.GetComponent<RouteTracker>();
  const WaypointRoute* route = tracker->Route();
  // Nobody drives a finished car on (its driver went at the finish): it stands at the road's edge,
  // not on the racing line.
  const bool driven = car.GetComponent<AiDriver>() != nullptr;
  const float side = driven || barrierOffset <= 0.0f ? 0.0f : std::max(0.0f, barrierOffset - 2.5f);
  auto spot = [&](float back) {
    const RoutePoint q = route->PointAt(tracker->Progress() - back);
    const Vec3 right = glm::normalize(glm::cross(q.direction, kWorldUp));
    return RoutePoint{q.position + right * side, q.direction};
  };
  // The progress point, or a little behind it when another car is there.
  auto isFree = [&](const Vec3& at) {
    for (SceneObject* other : GetScene().AllObjects())
      if (other != &car && other->GetComponent<VehicleDrive>() &&
          glm::distance(other->Position(), at) < clearance)
        return false;
    return true;
  };
  RoutePoint chosen = spot(0.0f);
  for (float back : {0.0f, 8.0f, 16.0f, 24.0f})
    if (const RoutePoint s = spot(back); isFree(s.position)) {
      chosen = s;
      break;
    }
  auto* body = car.GetComponent<RigidBody>();
  body->SetKinematic(true);
  car.SetPosition(chosen.position + Vec3(0.0f, 1.0f, 0.0f));
  car.SetRotation(LookRotation(chosen.direction));
  body->SetKinematic(false);
  lostSince = -1.0;
  ++putBacks;
}

}  // namespace gr
