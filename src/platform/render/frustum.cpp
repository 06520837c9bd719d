#include "platform/render/frustum.hpp"

#include <cmath>

namespace gr {

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Gribb-Hartmann: each plane is the fourth row of the matrix plus or minus one of the others.
  Frustum f;
  Vec4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
  f.planes_[0] = row[3] + row[0];
  f.planes_[1] = row[3] - row[0];
  f.planes_[2] = row[3] + row[1];
  f.planes_[3] = row[3] - row[1];
  f.planes_[4] = row[3] + row[2];
  f.planes_[5] = row[3] - row[2];
  for (auto& p : f.planes_) {
    float len = glm::length(Vec3(p));
    if (len > 0.0f) p /= len;
  }
  return f;
}

bool Frustum::IntersectsBox(const Vec3& min, const Vec3& max) const {
  for (const auto& p : planes_) {
    // The box corner furthest along the plane's normal.
    Vec3 v(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
    if (glm::dot(Vec3(p), v) + p.w < 0.0f) return false;
  }
  return true;
}

void TransformBounds(const Mat4& m, const Vec3& min, const Vec3& max, Vec3& outMin, Vec3& outMax) {
  // Arvo's method: the centre moves, the half-extent grows by the absolute rotation-scale.
  Vec3 c = (min + max) * 0.5f, e = (max - min) * 0.5f;
  Vec3 wc = Vec3(m * Vec4(c, 1.0f));
  Vec3 we(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) we[i] += std::fabs(m[j][i]) * e[j];
  outMin = wc - we;
  outMax = wc + we;
}

}  // namespace gr
