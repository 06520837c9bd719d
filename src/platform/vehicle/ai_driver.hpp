// AiDriver: while switched on, steers the car toward its target and picks throttle and brake.
//
// Steering is pure pursuit: the wheel angle that puts the car on the arc through the target.
// Speed is the lowest of the car's straight-line pace, the corner speed the arc and the target's
// heading ask for, and, when the target is the look-ahead target of the car's own RouteTracker, the
// speed from which the car can still brake for every bend of the route within its braking distance.
// Switched off or removed it gives no input. Without a target it falls back to its own tracker's
// look-ahead target, if any.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class VehicleDrive;
class RouteTracker;
class RigidBody;

class AiDriver : public Component {
 public:
  /// The transform to steer toward (another car, or a look-ahead target).
  void SetTarget(SceneObject* target) { target_ = target; }
  SceneObject* Target() const { return target_.Get(); }
  /// Caution in corners 0..1 (lower is braver); set per car for variety.
  float cornerCaution = 0.5f;
  /// Fraction of the car's top speed it aims for on straights.
  float speedFactor = 1.0f;

  /// The speed (m/s) the driver aimed for on its last update (for tests and debugging).
  float DesiredSpeed() const { return desiredSpeed_; }

  void Update() override;

 private:
  Ref<SceneObject> target_;
  Ref<VehicleDrive> drive_;
  Ref<RouteTracker> tracker_;
  Ref<RigidBody> body_;
  float desiredSpeed_ = 0.0f;
};

}  // namespace gr
