#include "platform/vehicle/ai_driver.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/sibling.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {
namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinSpeed = 3.0f;            // never plan slower than this (m/s)
constexpr float kTurnRoundDegrees = 100.0f;  // target this far round: full lock at walking pace
constexpr float kYawGain = 1.0f;             // steering correction per unit of yaw-rate error
constexpr float kSlideDegrees = 7.0f;        // body slip angle from which the car counts as sliding
}  // namespace

void AiDriver::Update() {
  SceneObject& car = Owner();
  VehicleDrive* drive = Sibling(drive_, car);
  if (!drive) return;
  RouteTracker* tracker = Sibling(tracker_, car);
  SceneObject* goal = target_.Get();
  if (!goal && tracker) goal = tracker->target.Get();
  if (!goal) return;

  const VehicleTuning& t = drive->tuning;
  const Quat toLocal = glm::inverse(car.Rotation());
  const Vec3 local = toLocal * (goal->Position() - car.Position());
  const float dist = std::max(std::sqrt(local.x * local.x + local.z * local.z), 1.0f);
  const float alpha = std::atan2(local.x, local.z);  // radians, right positive
  const float v = drive->ForwardSpeed();

  // Pure pursuit: the arc through the target, and the wheel angle for it; plus a correction for
  // the car turning faster or slower than that arc asks (a sliding tail gets caught early).
  const float curvature = 2.0f * std::sin(alpha) / dist;
  const float wheelbase = 2.0f * t.wheelbaseHalf;
  float wheelAngle = glm::degrees(std::atan(wheelbase * curvature));
  float yawRate = 0.0f, slip = 0.0f;
  if (const RigidBody* rb = Sibling(body_, car); rb && v > kMinSpeed) {
    yawRate = glm::dot(rb->AngularVelocity(), car.Up());  // rad/s, right positive
    wheelAngle += glm::degrees(kYawGain * wheelbase * (v * curvature - yawRate) / v);
    const Vec3 vl = toLocal * rb->Velocity();
    slip = std::atan2(std::fabs(vl.x), std::max(vl.z, 1.0f));
  }
  float steer = std::clamp(wheelAngle / std::max(drive->MaxSteerDegreesAt(v), 0.1f), -1.0f, 1.0f);
  const bool behind = std::fabs(glm::degrees(alpha)) > kTurnRoundDegrees;
  if (behind) steer = alpha > 0.0f ? 1.0f : -1.0f;

  // Corner speed from the grip it dares to use.
  const float caution = std::clamp(cornerCaution, 0.0f, 1.0f);
  const float lateral = t.grip * (0.9f - 0.35f * caution) * kGravity;
  const float decel =
      std::min(t.brakeForce / std::max(t.mass, 1.0f), t.grip * kGravity) * (0.75f - 0.2f * caution);
  float desired = t.topSpeed * speedFactor;
  const Vec3 goalForward = toLocal * goal->Forward();
  const float headingChange = std::fabs(std::atan2(goalForward.x, goalForward.z));
  const float bend = std::max(std::fabs(curvature), headingChange / std::max(dist, 5.0f));
  if (bend > 1e-4f) desired = std::min(desired, std::sqrt(lateral / bend));
  // Looking further along its own route than the target: brake in time for what is coming.
  if (tracker && tracker->target.Get() == goal) {
    if (const WaypointRoute* route = tracker->Route(); route && route->Length() > 0.0f) {
      const float horizon = std::max(v, 0.0f) * std::max(v, 0.0f) / (2.0f * decel) + 20.0f;
      desired = std::min(desired, route->SpeedLimitAhead(tracker->Progress(), horizon, lateral, decel));
    }
  }
  desired = std::max(desired, kMinSpeed);
  desiredSpeed_ = desired;

  // How much of the tyres' grip the turn takes: the arc asked for, or the car's own turning.
  const float turn =
      std::min(std::max(v * v * std::fabs(curvature), std::fabs(v * yawRate)) / (t.grip * kGravity), 1.0f);
  const bool sliding = v > 5.0f && slip > glm::radians(kSlideDegrees);
  float accel = 0.0f, brake = 0.0f;
  if (behind && v < 6.0f) {
    accel = 0.6f;
  } else if (!sliding) {  // sliding: off both pedals, so the tyres find their grip again
    // Pedals share the tyres with cornering: the harder the turn, the gentler the pedal.
    const float err = desired - v;
    if (err > 0.5f)
      accel = std::clamp(0.3f + 0.35f * err, 0.0f, 1.0f) * (1.0f - 0.8f * turn * turn);
    else if (err < -1.0f && v > kMinSpeed)  // a footbrake only ever while rolling forward
      brake = std::clamp((-err - 1.0f) / 2.0f, 0.0f, 1.0f) * (1.0f - 0.7f * turn * turn);
  }
  drive->Move(steer, accel, -brake, 0.0f);
}

}  // namespace gr
