#include "platform/vehicle/follow_camera.hpp"

#include <cmath>

#include "platform/game_time.hpp"
#include "platform/scene_object.hpp"

namespace gr {

void FollowCamera::SetTarget(SceneObject* target) {
  if (target != target_.Get()) snap = true;
  target_ = target;
}

void FollowCamera::LateUpdate() {
  SceneObject* t = target_.Get();
  if (!t) return;
  const Vec3 tp = t->Position();
  Vec3 f = t->Forward();
  f.y = 0.0f;
  // Pointing straight up or down (a car on its nose) gives no heading: keep the last one.
  const float goalYaw = glm::length(f) > 1e-3f ? std::atan2(f.x, f.z) : yaw_;
  const float goalHeight = tp.y + height;
  if (snap) {
    yaw_ = goalYaw;
    height_ = goalHeight;
    snap = false;
  } else {
    const float dt = std::max(Time().deltaTime, 0.0f);
    // Exponential easing: the same path whatever the frame rate.
    const float turn = 1.0f - std::exp(-turnSpeed * dt);
    const float rise = 1.0f - std::exp(-followSpeed * dt);
    const float diff = std::remainder(goalYaw - yaw_, glm::two_pi<float>());
    yaw_ = std::remainder(yaw_ + diff * turn, glm::two_pi<float>());
    height_ += (goalHeight - height_) * rise;
  }
  Vec3 pos = tp - Vec3(std::sin(yaw_), 0.0f, std::cos(yaw_)) * distance;
  pos.y = height_;
  Owner().SetPosition(pos);
  Owner().SetRotation(LookRotation(tp + Vec3(0.0f, lookHeight, 0.0f) - pos));
}

}  // namespace gr
