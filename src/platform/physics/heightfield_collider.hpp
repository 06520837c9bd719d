// HeightfieldCollider: a regular grid of heights for terrain, static only.
#pragma once

#include <vector>

#include "platform/physics/collider.hpp"

namespace gr {

class HeightfieldCollider : public Collider {
 public:
  HeightfieldCollider() = default;
  HeightfieldCollider(int columns, int rows, float cellSize, std::vector<float> heights)
      : columns(columns), rows(rows), cellSize(cellSize), heights(std::move(heights)) {}

  /// Grid points along X and along Z (at least 2 each); heights[row * columns + column] is the
  /// height (local Y) of the point at (column * cellSize, row * cellSize) in the object's axes,
  /// so the object's origin is the grid's first corner.
  int columns = 0;
  int rows = 0;
  float cellSize = 1.0f;
  std::vector<float> heights;

 protected:
  bool BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const override;
  Vec3 LocalCenter() const override;
};

}  // namespace gr
