// View frustum planes for culling meshes by their bounds.
#pragma once

#include "platform/math.hpp"

namespace gr {

class Frustum {
 public:
  /// The six planes of a view-projection matrix (OpenGL depth -1..1), pointing inwards.
  static Frustum FromMatrix(const Mat4& viewProj);
  /// False only when the box lies wholly outside one plane (conservative: may keep some boxes
  /// that are outside near a corner).
  bool IntersectsBox(const Vec3& min, const Vec3& max) const;

 private:
  Vec4 planes_[6];
};

/// World-space axis-aligned bounds of a local box under a transform.
void TransformBounds(const Mat4& m, const Vec3& min, const Vec3& max, Vec3& outMin, Vec3& outMax);

}  // namespace gr
