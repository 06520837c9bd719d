/*
 * Makes a Bullet box from the scaled half extents; abs accepts a mirrored (negative) scale, while
 * a zero or NaN extent gives no shape.
 */
#include "platform/physics/box_collider.hpp"

#include "platform/physics/physics_internal.hpp"

namespace gr {

bool BoxCollider::BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const {
  (void)dynamic;
  const Vec3 half = glm::abs(halfExtents * scale);
  if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) return false;
  out.shape = std::make_unique<btBoxShape>(ToBt(half));
  return true;
}

}  // namespace gr
