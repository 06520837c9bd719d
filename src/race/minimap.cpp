#include "race/minimap.hpp"

#include <algorithm>
#include <limits>

namespace gr {

MinimapProjection MinimapProjection::Fit(const std::vector<Vec3>& points, float aspect, float margin) {
  MinimapProjection p;
  p.aspect = aspect > 0.0f ? aspect : 1.0f;
  if (points.empty()) return p;
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (auto& q : points) {
    lo = glm::min(lo, Vec2(q.x, q.z));
    hi = glm::max(hi, Vec2(q.x, q.z));
  }
  p.center = (lo + hi) * 0.5f;
  Vec2 extent = glm::max(hi - lo, Vec2(1e-3f));
  float usable = 1.0f - 2.0f * std::clamp(margin, 0.0f, 0.45f);
  // One world unit must cover the same pixels across and down: x is measured in widths, y in heights.
  float sx = usable / extent.x;
  float sy = usable / (extent.y * p.aspect);
  p.scale = std::min(sx, sy);
  return p;
}

Vec2 MinimapProjection::ToMap(const Vec3& world) const {
  Vec2 d = Vec2(world.x, world.z) - center;
  return {0.5f + d.x * scale, 0.5f - d.y * scale * aspect};
}

namespace {
// Douglas and Peucker's split: keeps the point of (first, last) farthest from the chord while it
// lies beyond the tolerance, and looks again on either side of it.
void KeepFarthest(const std::vector<Vec2>& p, size_t first, size_t last, float tolerance,
                  std::vector<bool>& keep) {
  const Vec2 a = p[first], ab = p[last] - a;
  const float len2 = glm::dot(ab, ab);
  float worst = tolerance;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p[i] - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(p[i] - (a + ab * t));
    if (d > worst) worst = d, at = i;
  }
  if (at == first) return;
  keep[at] = true;
  KeepFarthest(p, first, at, tolerance, keep);
  KeepFarthest(p, at, last, tolerance, keep);
}
}  // namespace

std::vector<Vec2> SimplifyLoop(const std::vector<Vec2>& loop, float tolerance, float aspect) {
  if (loop.size() <= 3) return loop;
  std::vector<Vec2> p;
  p.reserve(loop.size() + 1);
  for (const Vec2& q : loop) p.emplace_back(q.x * aspect, q.y);
  // Split the loop at its first point and the point farthest from it, then both halves alike.
  size_t far = 0;
  for (size_t i = 1; i < p.size(); ++i)
    if (glm::distance(p[i], p[0]) > glm::distance(p[far], p[0])) far = i;
  p.push_back(p[0]);
  std::vector<bool> keep(p.size(), false);
  keep[0] = keep[far] = true;
  KeepFarthest(p, 0, far, tolerance, keep);
  KeepFarthest(p, far, p.size() - 1, tolerance, keep);
  std::vector<Vec2> out;
  for (size_t i = 0; i < loop.size(); ++i)
    if (keep[i]) out.push_back(loop[i]);
  return out;
}

}  // namespace gr
