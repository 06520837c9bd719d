// BlobShadow: a soft dark patch on the ground under its object, drawn when the renderer has no
// shadow map (software GL). The patch lies flat, turned with the object's heading.
#pragma once

#include <optional>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class BlobShadow : public Component {
 public:
  /// Half the patch's width (along the object's right axis) and length (along its forward axis).
  Vec2 halfSize{1.0f, 2.0f};
  /// World height of the ground under the object when something knows it (a vehicle writes it
  /// from its wheels' contacts every physics frame); absent, the patch lies `drop` below the
  /// object's origin.
  std::optional<float> groundHeight;
  float drop = 0.0f;
  /// Darkness at the centre, 0..1.
  float strength = 0.55f;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(BlobShadow); }
};

}  // namespace gr
