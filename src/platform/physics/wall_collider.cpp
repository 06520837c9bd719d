/*
 * Builds one Bullet compound from the wall's boxes, scaling centres and half extents by the
 * object's scale.
 */
#include "platform/physics/wall_collider.hpp"

#include <fmt/format.h>

#include "platform/log.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/scene_object.hpp"

namespace gr {

bool WallCollider::BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const {
  if (dynamic) {
    Log::Warn(fmt::format("WallCollider on '{}' is static only; the body ignores it", Owner().Name()));
    return false;
  }
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(boxes.size()));
  for (const Box& b : boxes) {
    const Vec3 half = glm::abs(b.halfExtents * scale);
    // A mirrored scale is fine: 0.5 at scale -2 gives 1. Zero extents are skipped, and so is NaN,
    // which fails every comparison.
    if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) continue;
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    compound->addChildShape(btTransform(ToBt(b.rotation), ToBt(b.center * scale)), box.get());
    // The compound keeps only a raw pointer to its child, so the box must live on in out.children.
    out.children.push_back(std::move(box));
  }
  if (out.children.empty()) return false;
  out.shape = std::move(compound);
  out.wall = true;
  return true;
}

}  // namespace gr
