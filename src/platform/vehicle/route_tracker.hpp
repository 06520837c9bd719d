// RouteTracker: a car's progress along a WaypointRoute, and the look-ahead target it moves ahead.
//
// After the physics step of every frame (LateUpdate) the progress follows the car to the nearest
// point of the route, searched only in a window around the last progress, so it runs on lap after
// lap and does not jump across where the loop passes near itself. The target is then put on the
// route a look-ahead distance further on, facing along it. Without a route it does nothing.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {

class SceneObject;
class RigidBody;

class RouteTracker : public Component {
 public:
  /// The progress is found afresh (over the whole loop) at the next update.
  void SetRoute(WaypointRoute* route);
  WaypointRoute* Route() const { return route_.Get(); }
  /// The point up to which the car has progressed: a position on the route and its direction.
  /// Without a route: the car's own position and forward axis.
  RoutePoint ProgressPoint() const;
  /// Distance along the route, growing lap after lap (not wrapped).
  float Progress() const { return progress_; }
  /// How far ahead of the progress the target goes at this speed (m/s).
  float LookAhead(float speed) const { return lookAheadBase + lookAheadPerSpeed * speed; }
  /// The look-ahead target; created at Start as "<car name> Waypoint Target" when not set.
  Ref<SceneObject> target;
  /// Look-ahead distance = lookAheadBase + lookAheadPerSpeed * speed (world units, units/s).
  float lookAheadBase = 9.0f;
  float lookAheadPerSpeed = 0.45f;

  void Start() override;
  void LateUpdate() override;

 private:
  void Track();
  Ref<WaypointRoute> route_;
  Ref<RigidBody> body_;
  float progress_ = 0.0f;
  bool placed_ = false;
};

}  // namespace gr
