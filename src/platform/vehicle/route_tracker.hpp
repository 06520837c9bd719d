// RouteTracker: a car's progress along a WaypointRoute, and the look-ahead target it moves ahead.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {

class SceneObject;

class RouteTracker : public Component {
 public:
  void SetRoute(WaypointRoute* route);
  WaypointRoute* Route() const { return route_.Get(); }
  /// The point up to which the car has progressed: a position on the route and its direction.
  RoutePoint ProgressPoint() const;
  /// Distance along the route, growing lap after lap (not wrapped).
  float Progress() const { return progress_; }
  /// The look-ahead target; created at Start as "<car name> Waypoint Target" when not set.
  Ref<SceneObject> target;
  /// Look-ahead distance = lookAheadBase + lookAheadPerSpeed * speed (world units, units/s).
  float lookAheadBase = 9.0f;
  float lookAheadPerSpeed = 0.45f;

  void Start() override;
  void Update() override;

 private:
  Ref<WaypointRoute> route_;
  float progress_ = 0.0f;
  bool placed_ = false;
};

}  // namespace gr
