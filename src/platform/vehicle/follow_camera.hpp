// FollowCamera: a chase rig that stays behind and above its target and turns with it smoothly.
#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class FollowCamera : public Component {
 public:
  void SetTarget(SceneObject* target);
  SceneObject* Target() const { return target_.Get(); }
  float distance = 7.5f;
  float height = 2.8f;
  float lookHeight = 1.0f;
  /// How quickly the rig closes on its goal (1/s).
  float followSpeed = 5.0f;
  float turnSpeed = 4.0f;
  /// Snap to the goal on the next frame (after a target change far away).
  bool snap = true;

  void LateUpdate() override;

 private:
  Ref<SceneObject> target_;
};

}  // namespace gr
