// WallCollider: a static wall built of boxes, for the barriers along a road.
//
// Each box's local +X side is the wall's open side, the side bodies move on. A contact with any box
// acts as a contact with the plane of that box's +X face: its normal is the face's and its depth
// is measured from the face. So a body scraping along the wall crosses the joints between boxes
// without meeting their ends, and one pressed into the wall is pushed back out on the open side.
// Wheel rays do not see walls: a car leaning on one cannot stand on it and climb it.
#pragma once

#include <vector>

#include "platform/math.hpp"
#include "platform/physics/collider.hpp"

namespace gr {

class WallCollider : public Collider {
 public:
  struct Box {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 halfExtents{0.5f};
  };
  WallCollider() = default;
  explicit WallCollider(std::vector<Box> boxes) : boxes(std::move(boxes)) {}

  /// The boxes, in the object's axes. Boxes without volume are left out.
  std::vector<Box> boxes;

 protected:
  bool BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const override;
};

}  // namespace gr
