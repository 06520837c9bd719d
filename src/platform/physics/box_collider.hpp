// BoxCollider: a box in the object's axes; several on a body and its children make a compound shape.
#pragma once

#include "platform/physics/collider.hpp"

namespace gr {

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const Vec3& halfExtents, const Vec3& center = Vec3(0.0f))
      : halfExtents(halfExtents), center(center) {}

  Vec3 halfExtents{0.5f};
  /// Centre of the box in the object's axes.
  Vec3 center{0.0f};

 protected:
  bool BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const override;
  Vec3 LocalCenter() const override { return center; }
};

}  // namespace gr
