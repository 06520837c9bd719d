// RacingLine: the line a driver takes round a WaypointRoute instead of its centre: wide into a bend,
// in to the apex, wide again out of it, within the road's width.
//
// The line is an offset across the road (from the route's curve, + right) at stations kStep metres
// apart, found by minimising the line's bending: each point in turn moves, along the road's
// cross direction, to where the sum of the squared second differences of the points is least,
// held inside the road; stations far apart first (the long bends), then closer ones (the detail).
// Its curvature gives the speed for every bend and the braking point before it. A route without a
// known width (roadHalfWidth 0) gets the centre line.
//
// Lines are made once per route and kept by the scene (RacingLine::Of).
#pragma once

#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace gr {

class WaypointRoute;

/// The horizontal unit vector to the right of a route direction (+X for a route along +Z).
Vec3 RouteRight(const Vec3& direction);

class RacingLine {
 public:
  static constexpr float kStep = 2.0f;
  /// Room kept between the line (a car's centre) and the road's edge, m.
  static constexpr float kEdgeMargin = 2.0f;

  /// The line of `route` for a road `halfWidth` m either side of its curve.
  RacingLine(const WaypointRoute& route, float halfWidth);
  /// The scene's line for `route` (made on the first call, and again once the route has changed).
  static const RacingLine& Of(const WaypointRoute& route);

  float Length() const { return length_; }
  /// Half the road's width the line was made for, m.
  float HalfWidth() const { return halfWidth_; }
  /// The line's offset from the route's curve at `distance` (wrapping), m, + right.
  float Offset(float distance) const;
  /// The line's curvature at `distance`, 1/m, + turning right.
  float Curvature(float distance) const;
  /// The highest speed (m/s) at `from` from which a car braking at `decel` (m/s^2) takes the line's
  /// bends within `horizon` m at no more than `lateral` (m/s^2) sideways; INFINITY when none limits.
  float SpeedLimitAhead(float from, float horizon, float lateral, float decel) const;

 private:
  size_t Index(float distance, float* frac) const;
  std::vector<float> offset_;
  std::vector<float> curvature_;
  float length_ = 0.0f;
  float step_ = kStep;
  float halfWidth_ = 0.0f;
};

/// The scene's racing lines, one per route.
class RacingLines final : public SceneSystem {
 public:
  explicit RacingLines(Scene&) {}
  void Step(Scene&, const GameTime&) override {}
  const RacingLine& For(const WaypointRoute& route);

 private:
  struct Entry {
    const WaypointRoute* route;
    float length, halfWidth;
    std::unique_ptr<RacingLine> line;
  };
  std::vector<Entry> lines_;
};

}  // namespace gr
