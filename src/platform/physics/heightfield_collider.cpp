/*
 * Turns the height grid into a Bullet terrain shape for static scenery, and gives the offset that
 * puts the grid's first corner at the object's origin.
 */
#include "platform/physics/heightfield_collider.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <fmt/format.h>

#include <algorithm>

#include "platform/log.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/scene_object.hpp"

namespace gr {

// With 5 columns, 3 rows, cell size 2 and heights from 1 to 4 this gives (4, 2.5, 2).
Vec3 HeightfieldCollider::LocalCenter() const {
  if (heights.empty()) return Vec3(0.0f);
  auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  // Bullet centres the field on its bounds.
  return Vec3(0.5f * static_cast<float>(columns - 1) * cellSize, 0.5f * (*lo + *hi),
              0.5f * static_cast<float>(rows - 1) * cellSize);
}

bool HeightfieldCollider::BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const {
  if (dynamic) {
    Log::Warn(fmt::format("HeightfieldCollider on '{}' is static only; the body ignores it", Owner().Name()));
    return false;
  }
  // Bullet reads columns*rows floats without checking, so the count must match exactly; the casts
  // keep the product from overflowing int.
  if (columns < 2 || rows < 2 || !(cellSize > 0.0f) ||
      heights.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    Log::Warn(
        fmt::format("HeightfieldCollider on '{}': needs at least 2x2 points, a positive cell size and "
                    "columns*rows heights (has {}x{}, {} heights); left out",
                    Owner().Name(), columns, rows, heights.size()));
    return false;
  }
  out.heights = heights;
  auto [lo, hi] = std::minmax_element(out.heights.begin(), out.heights.end());
  auto field =
      std::make_unique<btHeightfieldTerrainShape>(columns, rows, out.heights.data(), *lo, *hi, 1, false);
  // Bullet spaces grid points one unit apart, so the cell size enters as X and Z scaling.
  field->setLocalScaling(btVector3(cellSize * scale.x, scale.y, cellSize * scale.z));
  out.shape = std::move(field);
  return true;
}

}  // namespace gr
