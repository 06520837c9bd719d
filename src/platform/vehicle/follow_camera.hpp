// FollowCamera: a chase rig that stays behind and above its target and turns with it smoothly.
// It moves its own object (the camera sits on it or on a child) after physics, on game time: the
// heading and the height ease towards the target's, the distance behind is kept exactly, so the
// rig never lags behind a fast car. It snaps to its place on the first frame and on a new target.
#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class FollowCamera : public Component {
 public:
  /// A different target makes the rig snap to it on the next frame.
  void SetTarget(SceneObject* target);
  SceneObject* Target() const { return target_.Get(); }
  float distance = 7.5f;
  float height = 2.8f;
  float lookHeight = 1.0f;
  /// How quickly the rig's height closes on its goal (1/s).
  float followSpeed = 5.0f;
  /// How quickly the rig's heading closes on the target's (1/s).
  float turnSpeed = 4.0f;
  /// Snap to the goal on the next frame (after a target change far away).
  bool snap = true;

  void LateUpdate() override;

 private:
  Ref<SceneObject> target_;
  float yaw_ = 0.0f;  // radians about +Y, 0 looking along +Z
  float height_ = 0.0f;
};

}  // namespace gr
