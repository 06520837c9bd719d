#include "race/lap_counter.hpp"

#include <cmath>

#include "cars/emergency_reverse_movement.hpp"
#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "race/race_manager.hpp"

namespace gr {

namespace {
// The unsigned angle between a and b, 0 to 180 degrees, 0 when either has no length. Worked out
// in double from the cross and dot products: a float acos cannot resolve the tenths of a degree a
// creeping car sweeps, and its rounding would add up over a race.
float AngleBetween(const Vec3& a, const Vec3& b) {
  const glm::dvec3 da(a), db(b);
  return static_cast<float>(glm::degrees(std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db))));
}
}  // namespace

void LapCounter::Start() { prevPosition = gameObject().Position(); }

void LapCounter::Update() {
  SceneObject* center = RaceManager::GetLapCenter();
  if (!center) return;  // no race controller: nothing to count round
  const Vec3 c = center->Position();
  const Vec3 position = gameObject().Position();
  const Vec3 a = prevPosition - c;
  const Vec3 b = position - c;
  const float angle = AngleBetween(a, b);
  const float crossY = a.z * b.x - a.x * b.z;
  const float d = angle * (crossY < 0.0f ? -1.0f : 1.0f);
  // Below the threshold the reference point stays, so slow creep adds up instead of being lost.
  if (static_cast<double>(std::fabs(d)) > 0.1) {
    TrackedPathAngle -= d;
    prevPosition = position;
  }

  if (TrackedPathAngle / 360.0f > LapsToDo && !finished) {
    SceneObject& car = gameObject();
    car.RemoveComponent<UserDriver>();
    AiDriver* ai = car.GetComponent<AiDriver>();
    EndTime = GetEngine().Clock().Now();
    if (ai) car.RemoveComponent(ai);
    car.RemoveComponent<EmergencyReverseMovement>();
    // The results read this counter's EndTime; they are built before it is marked finished.
    if (IsPlayer) RaceManager::StopRaceAndShowResults();
    finished = true;
  }
}

Duration LapCounter::GetExpectedFinishTime(WallTime startTime, WallTime endTime) const {
  const Duration elapsed = endTime - startTime;
  if (EndTime) return *EndTime - startTime;
  // No forward progress gives no estimate: the longest duration ranks the car last and the
  // results show it as having no time.
  if (!(TrackedPathAngle > 0.0f)) return Duration::max();
  const float p = (TrackedPathAngle / 360.0f) / LapsToDo;
  const float f = 1.0f / p;
  const double milliseconds = std::round(Seconds(elapsed) * static_cast<double>(f) * 1000.0);
  // Beyond thirty thousand years (or not a number) is no usable estimate either.
  constexpr double kLongestMilliseconds = 1e15;
  if (!(std::fabs(milliseconds) < kLongestMilliseconds))
    return milliseconds < 0.0 ? Duration::min() : Duration::max();
  return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(static_cast<int64_t>(milliseconds)));
}

}  // namespace gr
