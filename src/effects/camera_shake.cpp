/*
 * Compares the player's velocity between frames, turns a large step into a strength from 0 to 1,
 * and lays a fading offset and roll on the rig. LateUpdate both detects hits and draws the shake.
 * The offset is added to the rig's current pose, so it would pile up if nothing placed the rig
 * anew each frame.
 */
#include "effects/camera_shake.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "race/race_manager.hpp"

namespace gr {

void CameraShake::Start() {
  // Headless nothing is drawn: the rig stays where the follow camera puts it.
  if (GetEngine().Headless()) SetEnabled(false);
}

void CameraShake::Shake(float strength) {
  strength = std::clamp(strength, 0.0f, 1.0f);
  // The running shake counts by its time left: one of 0.8 at half time yields only to more than
  // 0.4.
  if (strength <= strength_ * (left_ / std::max(duration, 1e-3f))) return;
  strength_ = strength;
  left_ = duration;
}

void CameraShake::LateUpdate() {
  const float dt = Time().deltaTime;
  if (RaceManager* race = RaceManager::RaceManagerObject.Get())
    if (SceneObject* player = race->Player.Get())
      if (auto* body = player->GetComponent<RigidBody>()) {
        const Vec3 v = body->Velocity(), here = player->Position();
        const bool jumped = haveLast_ && glm::distance(here, lastPosition_) > 8.0f;
        if (haveLast_ && !jumped && !body->IsKinematic() && dt > 0.0f) {
          const float dv = glm::length(v - lastVelocity_);
          // With the defaults, just over 6 m/s gives about 0.2, (6 - 3) / (18 - 3), and 18 gives
          // 1.
          if (dv > hardHit) Shake((dv - hardHit * 0.5f) / (hardest - hardHit * 0.5f));
        }
        lastVelocity_ = v;
        lastPosition_ = here;
        haveLast_ = true;
      }
  if (left_ <= 0.0f || dt <= 0.0f) return;
  left_ = std::max(0.0f, left_ - dt);
  phase_ += dt;
  // A few quick, uneven swings dying away: sines of unrelated rates on each axis.
  const float k = strength_ * reach * (left_ / duration) * (left_ / duration);
  const Vec3 offset{std::sin(phase_ * 61.0f) * k, std::sin(phase_ * 47.0f + 1.3f) * k * 0.8f,
                    std::sin(phase_ * 53.0f + 2.1f) * k * 0.4f};
  SceneObject& rig = gameObject();
  rig.SetPosition(rig.Position() + rig.Rotation() * offset);
  rig.SetRotation(rig.Rotation() * AngleAxis(std::sin(phase_ * 37.0f) * k * 9.0f, kForward));
}

}  // namespace gr
