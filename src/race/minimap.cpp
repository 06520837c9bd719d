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

}  // namespace gr
