// WaypointRoute: the closed route through the ordered children of its object, as a smooth curve.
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
  /// Rebuilds the curve from the children's positions (done at Start; call after moving them).
  void Rebuild();
  /// Total length of the closed curve.
  float Length() const;
  /// The point at `distance` along the route, wrapping round the loop.
  RoutePoint PointAt(float distance) const;
  /// Distance along the route of the curve point nearest to `position`, searched only within
  /// [from - back, from + ahead] (wrapping) so a loop that passes near itself does not jump.
  float NearestDistance(const Vec3& position, float from, float back, float ahead) const;
  /// Same, over the whole loop.
  float NearestDistance(const Vec3& position) const;
  /// Sampled points of the curve (for drawing and the minimap).
  const std::vector<Vec3>& Samples() const { return samples_; }
  void Start() override;

 private:
  void EnsureBuilt() const;
  mutable std::vector<Vec3> samples_;
  mutable std::vector<float> cumulative_;
  mutable bool built_ = false;
};

}  // namespace gr
