/*
 * Builds a closed, smoothed curve from the owner's child objects and answers distance, direction,
 * curvature and speed queries on it. Queries first make sure the curve exists, building it on
 * demand into mutable caches that stay until a rebuild is requested. The build lays out a fine
 * polyline, resamples it evenly, then derives directions, bounding spheres and curvature from
 * those samples. Even spacing is what lets a query turn a distance into a sample index by one
 * division. A zero length marks a route without a curve, and the queries check it before dividing
 * or indexing.
 */
#include "platform/vehicle/waypoint_route.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"

namespace gr {
namespace {

// Centripetal Catmull-Rom (alpha 0.5) between p1 and p2, u in 0..1, by the Barry-Goldman pyramid.
Vec3 CentripetalPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
  // The square root of the chord gives the centripetal spacing, so points 4 m apart get knots 2
  // apart. The floor keeps coincident points from causing a division by zero.
  auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); };
  const float t0 = 0.0f;
  const float t1 = t0 + knot(p0, p1);
  const float t2 = t1 + knot(p1, p2);
  const float t3 = t2 + knot(p2, p3);
  const float t = t1 + u * (t2 - t1);
  const Vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
  const Vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
  const Vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
  const Vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
  const Vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
  return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// The % operator keeps the sign of its left operand, so the extra addition is needed for negative
// indices: Mod(-1, 10) gives 9.
int Mod(long k, size_t n) {
  const long m = static_cast<long>(n);
  return static_cast<int>(((k % m) + m) % m);
}

}  // namespace

// Only marks the curve stale; the next query that calls EnsureBuilt does the work.
void WaypointRoute::Rebuild() { built_ = false; }

void WaypointRoute::Start() {
  Rebuild();
  EnsureBuilt();
}

void WaypointRoute::EnsureBuilt() const {
  if (!built_) Build();
}

void WaypointRoute::Build() const {
  // Set before the early returns, so a route with too few waypoints is not rebuilt on each query.
  built_ = true;
  samples_.clear();
  directions_.clear();
  curvature_.clear();
  blockCenter_.clear();
  blockRadius_.clear();
  length_ = 0.0f;

  std::vector<Vec3> pts;
  for (const SceneObject* c : Owner().Children()) {
    if (!c->Alive()) continue;
    const Vec3 p = c->Position();
    // Skips a waypoint that coincides with the one before it, as a zero-length span has no
    // direction.
    if (!pts.empty() && glm::length(p - pts.back()) < 1e-3f) continue;
    pts.push_back(p);
  }
  while (pts.size() > 1 && glm::length(pts.back() - pts.front()) < 1e-3f) pts.pop_back();
  // A single waypoint is kept as the only sample while length_ stays 0; PointAt relies on that
  // pair.
  if (pts.size() < 2) {
    samples_ = pts;
    return;
  }

  // Dense polyline along the spline, then equal arc-length samples from it.
  const size_t n = pts.size();
  std::vector<Vec3> dense;
  std::vector<float> denseLen;
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p0 = pts[(i + n - 1) % n];
    const Vec3& p1 = pts[i];
    const Vec3& p2 = pts[(i + 1) % n];
    const Vec3& p3 = pts[(i + 2) % n];
    // Steps of at most about 0.25 m along the chord: a 10 m span gets 40. The limits hold for very
    // short and very long spans.
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(p2 - p1) / 0.25f)), 4, 2000);
    // Stops short of the span's end, since the next span adds that waypoint as its own first
    // point.
    for (int s = 0; s < steps; ++s) {
      const Vec3 q = CentripetalPoint(p0, p1, p2, p3, static_cast<float>(s) / static_cast<float>(steps));
      denseLen.push_back(dense.empty() ? 0.0f : denseLen.back() + glm::length(q - dense.back()));
      dense.push_back(q);
    }
  }
  const float total = denseLen.back() + glm::length(dense.front() - dense.back());
  dense.push_back(dense.front());
  denseLen.push_back(total);
  // Written as a negation so that a NaN total also ends here.
  if (!(total > 1e-3f)) {
    samples_ = {pts.front()};
    return;
  }

  // Rounding to a whole count makes the last step close the loop evenly: a total of 100.4 gives
  // 100 samples 1.004 apart.
  const size_t count = std::max<size_t>(3, static_cast<size_t>(std::lround(total / kSampleSpacing)));
  length_ = total;
  spacing_ = total / static_cast<float>(count);
  samples_.reserve(count);
  // Distances only grow, so j never moves back and the resampling is one pass over the polyline.
  size_t j = 0;
  for (size_t k = 0; k < count; ++k) {
    const float d = static_cast<float>(k) * spacing_;
    while (j + 2 < dense.size() && denseLen[j + 1] < d) ++j;
    const float seg = denseLen[j + 1] - denseLen[j];
    const float f = seg > 0.0f ? std::clamp((d - denseLen[j]) / seg, 0.0f, 1.0f) : 0.0f;
    samples_.push_back(glm::mix(dense[j], dense[j + 1], f));
  }

  directions_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const Vec3 d = samples_[(k + 1) % count] - samples_[(k + count - 1) % count];
    directions_[k] = glm::length(d) > 1e-6f ? glm::normalize(d) : Vec3(0.0f, 0.0f, 1.0f);
  }
  blockCenter_.clear();
  blockRadius_.clear();
  for (size_t b = 0; b * kBlock < count; ++b) {
    // The block's segments end at the first sample of the next block (or the loop's start).
    const size_t first = b * kBlock, last = std::min(first + kBlock, count);
    Vec3 c(0.0f);
    for (size_t k = first; k <= last; ++k) c += samples_[k % count];
    c /= static_cast<float>(last - first + 1);
    float r = 0.0f;
    for (size_t k = first; k <= last; ++k) r = std::max(r, glm::length(samples_[k % count] - c));
    blockCenter_.push_back(c);
    blockRadius_.push_back(r);
  }
  // Turn over about +-3 m, so single samples' noise does not read as a corner.
  const int w = std::max(1, static_cast<int>(std::lround(3.0f / spacing_)));
  curvature_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const Vec3& a = directions_[Mod(static_cast<long>(k) - w, count)];
    const Vec3& b = directions_[Mod(static_cast<long>(k) + w, count)];
    // Rounding can push the dot product of unit vectors just past 1, where acos would give NaN.
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // Angle turned over arc length. With 1 m spacing w is 3, so a turn of 0.3 rad over 6 m gives
    // 0.05, a 20 m radius.
    curvature_[k] = angle / (2.0f * static_cast<float>(w) * spacing_);
  }
}

float WaypointRoute::Length() const {
  EnsureBuilt();
  return length_;
}

float WaypointRoute::Wrap(float distance) const {
  if (!(length_ > 0.0f) || !std::isfinite(distance)) return 0.0f;
  float r = std::fmod(distance, length_);
  if (r < 0.0f) r += length_;
  // Adding length_ to a tiny negative remainder can round to length_ itself, which would fall
  // outside the half-open range.
  return r >= length_ ? 0.0f : r;
}

RoutePoint WaypointRoute::PointAt(float distance) const {
  EnsureBuilt();
  if (!(length_ > 0.0f)) {
    if (!samples_.empty()) return {samples_.front(), Owner().Forward()};
    return {Owner().Position(), Owner().Forward()};
  }
  const size_t n = samples_.size();
  const float u = Wrap(distance) / spacing_;
  // Rounding in the division can bring u up to n, hence the cap at the last segment.
  const size_t i = std::min(static_cast<size_t>(u), n - 1);
  const float f = u - static_cast<float>(i);
  const size_t j = (i + 1) % n;
  RoutePoint p;
  p.position = glm::mix(samples_[i], samples_[j], f);
  const Vec3 d = glm::mix(directions_[i], directions_[j], f);
  p.direction = glm::length(d) > 1e-6f ? glm::normalize(d) : directions_[i];
  return p;
}

float WaypointRoute::NearestDistance(const Vec3& position, float from, float back, float ahead) const {
  EnsureBuilt();
  if (!(length_ > 0.0f) || !std::isfinite(from)) return std::isfinite(from) ? from : 0.0f;
  back = std::max(back, 0.0f);
  ahead = std::max(ahead, 0.0f);
  const size_t n = samples_.size();
  // Segment numbers stay unwrapped here, so the result counts like `from`: from 5, back 10 and
  // spacing 1 start at -5. The cap on k1 limits the search to one lap.
  const long k0 = static_cast<long>(std::floor((from - back) / spacing_));
  const long k1 =
      std::min(static_cast<long>(std::ceil((from + ahead) / spacing_)), k0 + static_cast<long>(n));
  const long block = static_cast<long>(kBlock);

  // The result is the first segment of the window at the least distance. A block whose sphere
  // lies farther than some point already known cannot hold it, and is passed over: first against
  // the farthest point of the nearest whole block in the window, then against the best so far.
  // The margins keep rounding from ever passing over a block that holds a nearer point.
  auto sphereGap = [&](size_t b, float& nearest, float& farthest) {
    const float d = glm::length(position - blockCenter_[b]);
    const float r = blockRadius_[b] * 1.0001f + 1e-3f;
    nearest = std::max(0.0f, d - r);
    farthest = d + r;
  };
  const bool blocks = k1 - k0 > 4 * block;
  float bound2 = INFINITY;
  // This bound is taken only when the window spans the whole loop, because otherwise a block
  // outside the window could set it too low.
  if (k1 - k0 >= static_cast<long>(n))
    for (size_t b = 0; (b + 1) * kBlock <= n; ++b) {
      float nearest, farthest;
      sphereGap(b, nearest, farthest);
      bound2 = std::min(bound2, farthest * farthest);
    }

  long bestK = k0;
  float bestT = 0.0f, bestD2 = INFINITY;
  size_t i = static_cast<size_t>(Mod(k0, n));
  for (long k = k0; k < k1; ++k) {
    if (blocks && i % kBlock == 0 && k + block <= k1 && i + kBlock <= n) {
      float nearest, farthest;
      sphereGap(i / kBlock, nearest, farthest);
      const float near2 = nearest * nearest;
      // Equality with bestD2 may skip, since a tie never replaces an earlier segment; equality
      // with bound2 may not, as that block could hold the answer.
      if (near2 > bound2 || near2 >= bestD2) {
        k += block - 1;
        i += kBlock;
        if (i >= n) i -= n;
        continue;
      }
    }
    const size_t j = i + 1 == n ? 0 : i + 1;
    const Vec3& a = samples_[i];
    const Vec3 ab = samples_[j] - a;
    const Vec3 ap = position - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 off = ap - t * ab;
    const float d2 = glm::dot(off, off);
    if (d2 < bestD2) {
      bestD2 = d2;
      bestK = k;
      bestT = t;
    }
    i = j;
  }
  // The end segments can stick out past the window because k0 was rounded down and k1 up; the
  // clamp trims that.
  return std::clamp((static_cast<float>(bestK) + bestT) * spacing_, from - back, from + ahead);
}

float WaypointRoute::NearestDistance(const Vec3& position) const {
  EnsureBuilt();
  if (!(length_ > 0.0f)) return 0.0f;
  return Wrap(NearestDistance(position, 0.0f, 0.0f, length_));
}

float WaypointRoute::CurvatureAt(float distance) const {
  EnsureBuilt();
  if (!(length_ > 0.0f)) return 0.0f;
  const size_t n = curvature_.size();
  const float u = Wrap(distance) / spacing_;
  const size_t i = std::min(static_cast<size_t>(u), n - 1);
  return glm::mix(curvature_[i], curvature_[(i + 1) % n], u - static_cast<float>(i));
}

float WaypointRoute::SpeedLimitAhead(float from, float horizon, float lateral, float decel) const {
  EnsureBuilt();
  if (!(length_ > 0.0f) || !(horizon > 0.0f) || !(lateral > 0.0f)) return INFINITY;
  // Every other sample: bends are smoothed over several metres anyway.
  const size_t n = curvature_.size();
  const size_t stride = 2;
  const size_t count = std::min(static_cast<size_t>(horizon / spacing_), n) / stride;
  const float ds = spacing_ * static_cast<float>(stride);
  size_t i = std::min(static_cast<size_t>(Wrap(from) / spacing_), n - 1);
  float best2 = INFINITY;  // squared speeds: one root at the end
  for (size_t step = 0; step <= count; ++step) {
    const float k = curvature_[i];
    // A bend of curvature k allows v^2 = lateral / k, and braking on the way adds 2 * decel *
    // distance. With k 0.05, lateral 8, decel 5 and 20 m to go, that is 160 + 200, about 19 m/s.
    if (k > 1e-4f) best2 = std::min(best2, lateral / k + 2.0f * decel * ds * static_cast<float>(step));
    i += stride;
    if (i >= n) i -= n;
  }
  return std::sqrt(best2);
}

const std::vector<Vec3>& WaypointRoute::Samples() const {
  EnsureBuilt();
  return samples_;
}

}  // namespace gr
