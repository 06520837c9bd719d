// WaypointRoute: the closed route through the ordered children of its object, as a smooth curve.
//
// The curve is a centripetal Catmull-Rom spline through the children's world positions (it does not
// overshoot or loop at sharp or uneven waypoints), resampled at equal arc-length steps of about
// kSampleSpacing. Distances along the route are in world units from the first waypoint; they wrap
// round the loop, so any value (also negative, or past the length) names a point.
#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

/// A point of the route: a position and the route's direction there.
struct RoutePoint {
  Vec3 position{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

class WaypointRoute : public Component {
 public:
  static constexpr float kSampleSpacing = 1.0f;

  /// Half the width of the road either side of the curve that cars may use, m (the drivers' racing
  /// line keeps within it); 0 when unknown.
  float roadHalfWidth = 0.0f;

  /// Rebuilds the curve from the children's positions (done at Start; call after moving them).
  void Rebuild();
  /// Total length of the closed curve; 0 with fewer than two distinct waypoints.
  float Length() const;
  /// The point at `distance` along the route, wrapping round the loop. Without a curve: the single
  /// waypoint, or the route object itself.
  RoutePoint PointAt(float distance) const;
  /// Distance along the route of the curve point nearest to `position`, searched only within
  /// [from - back, from + ahead] (wrapping) so a loop that passes near itself does not jump.
  /// The result is counted like `from` (not wrapped): it lies within that window.
  float NearestDistance(const Vec3& position, float from, float back, float ahead) const;
  /// Same, over the whole loop; the result is in [0, Length()).
  float NearestDistance(const Vec3& position) const;
  /// How sharply the route turns at `distance`, 1/m (the inverse of the corner radius), averaged
  /// over a few metres.
  float CurvatureAt(float distance) const;
  /// The highest speed (m/s) at `from` from which a car that brakes at `decel` (m/s^2) takes every
  /// bend within `horizon` metres ahead at no more than `lateral` (m/s^2) sideways; INFINITY when
  /// none of them limits it.
  float SpeedLimitAhead(float from, float horizon, float lateral, float decel) const;
  /// Sampled points of the curve (for drawing and the minimap).
  const std::vector<Vec3>& Samples() const;
  void Start() override;

 private:
  void EnsureBuilt() const;
  void Build() const;
  float Wrap(float distance) const;
  mutable std::vector<Vec3> samples_;
  mutable std::vector<Vec3> directions_;  // unit tangent at each sample
  mutable std::vector<float> curvature_;  // 1/m at each sample
  // Spheres around blocks of kBlock segments (block b: segments b * kBlock on), so a search can
  // pass over a block that cannot hold a nearer point.
  static constexpr size_t kBlock = 16;
  mutable std::vector<Vec3> blockCenter_;
  mutable std::vector<float> blockRadius_;
  mutable float length_ = 0.0f;
  mutable float spacing_ = kSampleSpacing;
  mutable bool built_ = false;
};

}  // namespace gr
