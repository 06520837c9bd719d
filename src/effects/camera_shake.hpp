// CameraShake: a short jolt of the race camera when the player's car is hit hard, laid on top of
// wherever the follow camera put the rig this frame (it runs after it), so the framing stays the
// follow camera's own. A hit is a sudden change of velocity that driving cannot make; a jump in
// position (the car put back on the road) is none. Only the picture moves.
#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class CameraShake : public Component {
 public:
  /// Changes of velocity within one frame from which a hit shakes (m/s), and the strongest.
  float hardHit = 6.0f;
  float hardest = 18.0f;
  /// Seconds a shake lasts, and its reach at full strength (m).
  float duration = 0.45f;
  float reach = 0.22f;

  void Start() override;
  void LateUpdate() override;

  /// Shakes with `strength` 0..1 (tests and other hits).
  void Shake(float strength);
  float Remaining() const { return left_; }

 private:
  float strength_ = 0.0f, left_ = 0.0f, phase_ = 0.0f;
  Vec3 lastVelocity_{0.0f}, lastPosition_{0.0f};
  bool haveLast_ = false;
};

}  // namespace gr
