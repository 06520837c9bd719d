/*
 * Samples a looped route at even stations, slides each one sideways within the road over a fixed
 * number of sweeps to lessen the bending, and stores the offsets and a smoothed curvature. Queries
 * wrap a distance onto the loop and interpolate those arrays, or scan the curvature for the speed
 * the coming bends allow. RacingLines keeps one line per route and rebuilds it when the length or
 * half width differs.
 */
#include "platform/vehicle/racing_line.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {
namespace {

// The % operator keeps the sign of i, so the second step lifts negatives: i = -1 with n = 8 gives
// 7.
size_t Wrapped(long i, size_t n) {
  const long m = static_cast<long>(n);
  return static_cast<size_t>(((i % m) + m) % m);
}

}  // namespace

Vec3 RouteRight(const Vec3& direction) {
  const Vec3 r(direction.z, 0.0f, -direction.x);  // cross(up, direction), flattened
  const float len = glm::length(r);
  return len > 1e-6f ? r / len : Vec3(1.0f, 0.0f, 0.0f);
}

RacingLine::RacingLine(const WaypointRoute& route, float halfWidth) : length_(route.Length()) {
  halfWidth_ = std::max(halfWidth, 0.0f);
  // The negated test also catches a NaN length. The arrays then stay empty, which the queries
  // answer with 0 or INFINITY.
  if (!(length_ > 0.0f)) return;
  const size_t n = std::max<size_t>(8, static_cast<size_t>(std::lround(length_ / kStep)));
  // Stretched so that n steps close the loop exactly: 101 m gives 51 stations about 1.98 m apart.
  step_ = length_ / static_cast<float>(n);
  std::vector<Vec2> centre(n), normal(n), point(n);
  for (size_t i = 0; i < n; ++i) {
    const RoutePoint p = route.PointAt(static_cast<float>(i) * step_);
    const Vec3 right = RouteRight(p.direction);
    centre[i] = {p.position.x, p.position.z};
    normal[i] = {right.x, right.z};
    point[i] = centre[i];
  }
  offset_.assign(n, 0.0f);
  const float bound = std::max(halfWidth_ - kEdgeMargin, 0.0f);
  if (bound > 0.0f) {
    // Coordinate descent on the bending energy sum |P(i-k) - 2 P(i) + P(i+k)|^2: the energy's
    // terms in P(i) add up to 6 |P(i) - best|^2, so each point moves to `best`'s projection on its
    // cross line, held within the bound. Coarse strides straighten the long bends first.
    for (const long k : {32L, 16L, 8L, 4L, 2L, 1L}) {
      // The stencil reaches 2k stations each way, so on a loop of 4k or fewer its ends would meet
      // or overlap.
      if (static_cast<size_t>(4 * k) >= n) continue;
      const int sweeps = k == 1 ? 80 : 40;
      for (int sweep = 0; sweep < sweeps; ++sweep)
        for (size_t i = 0; i < n; ++i) {
          const long li = static_cast<long>(i);
          const Vec2 near = point[Wrapped(li - k, n)] + point[Wrapped(li + k, n)];
          const Vec2 far = point[Wrapped(li - 2 * k, n)] + point[Wrapped(li + 2 * k, n)];
          const Vec2 best = (4.0f * near - far) / 6.0f;
          const float o = std::clamp(offset_[i] + glm::dot(best - point[i], normal[i]), -bound, bound);
          offset_[i] = o;
          // Written back at once, so later stations in the same sweep already work from the moved
          // point.
          point[i] = centre[i] + o * normal[i];
        }
    }
  }
  // Signed curvature of the line, lightly smoothed so one point's kink is no bend.
  std::vector<float> raw(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = point[i] - point[Wrapped(static_cast<long>(i) - 1, n)];
    const Vec2 b = point[Wrapped(static_cast<long>(i) + 1, n)] - point[i];
    // Vec2's y holds world z: turning from +Z (0, 1) to +X (1, 0) gives 1 * 1 - 0 * 0 = 1, so
    // right turns are positive.
    const float turn = std::atan2(a.y * b.x - a.x * b.y, glm::dot(a, b));
    raw[i] = turn / std::max(0.5f * (glm::length(a) + glm::length(b)), 1e-3f);
  }
  curvature_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (long d = -2; d <= 2; ++d) sum += raw[Wrapped(static_cast<long>(i) + d, n)] * (3.0f - std::fabs(d));
    // The weights 1, 2, 3, 2, 1 add up to 9.
    curvature_[i] = sum / 9.0f;
  }
}

const RacingLine& RacingLine::Of(const WaypointRoute& route) {
  return route.Owner().GetScene().System<RacingLines>().For(route);
}

size_t RacingLine::Index(float distance, float* frac) const {
  const size_t n = offset_.size();
  float u = std::fmod(distance, length_) / step_;
  // A tiny negative u can round to n itself; the min below then picks the last station, with a
  // fraction of 1.
  if (u < 0.0f) u += static_cast<float>(n);
  if (!std::isfinite(u)) u = 0.0f;
  const size_t i = std::min(static_cast<size_t>(u), n - 1);
  *frac = std::clamp(u - static_cast<float>(i), 0.0f, 1.0f);
  return i;
}

float RacingLine::Offset(float distance) const {
  if (offset_.empty()) return 0.0f;
  float f = 0.0f;
  const size_t i = Index(distance, &f);
  return glm::mix(offset_[i], offset_[(i + 1) % offset_.size()], f);
}

float RacingLine::Curvature(float distance) const {
  if (curvature_.empty()) return 0.0f;
  float f = 0.0f;
  const size_t i = Index(distance, &f);
  return glm::mix(curvature_[i], curvature_[(i + 1) % curvature_.size()], f);
}

float RacingLine::SpeedLimitAhead(float from, float horizon, float lateral, float decel) const {
  if (curvature_.empty() || !(horizon > 0.0f) || !(lateral > 0.0f)) return INFINITY;
  const size_t n = curvature_.size();
  float f = 0.0f;
  size_t i = Index(from, &f);
  const size_t count = std::min(static_cast<size_t>(horizon / step_) + 1, n);
  float best2 = INFINITY;  // squared speeds: one root at the end
  for (size_t k = 0; k <= count; ++k) {
    const float c = std::fabs(curvature_[i]);
    const float ahead = std::max((static_cast<float>(k) - f) * step_, 0.0f);
    // Braking over `ahead` metres adds 2 * decel * ahead to the bend's own squared limit: lateral
    // 8, curvature 0.02, decel 5 and 30 m give 400 + 300 = 700, about 26 m/s.
    if (c > 1e-4f) best2 = std::min(best2, lateral / c + 2.0f * decel * ahead);
    if (++i == n) i = 0;
  }
  return std::sqrt(best2);
}

const RacingLine& RacingLines::For(const WaypointRoute& route) {
  const float length = route.Length(), halfWidth = route.roadHalfWidth;
  for (Entry& e : lines_)
    if (e.route == &route) {
      if (e.length != length || e.halfWidth != halfWidth) {
        // This frees the old line, so references from earlier calls end here; growing lines_ moves
        // only the pointers and leaves them valid.
        e.line = std::make_unique<RacingLine>(route, halfWidth);
        e.length = length;
        e.halfWidth = halfWidth;
      }
      return *e.line;
    }
  lines_.push_back({&route, length, halfWidth, std::make_unique<RacingLine>(route, halfWidth)});
  return *lines_.back().line;
}

}  // namespace gr
