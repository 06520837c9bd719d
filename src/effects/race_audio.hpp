// RaceAudio: the sound of a race — the player's engine note following speed and throttle, quieter
// notes of nearby cars, tyre screech, collision thumps, countdown beeps with a higher "Go!" tone
// and the sirens of police cars near the player. Reads the race; changes nothing in it.
#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class RaceAudio : public Component {
 public:
  /// Distances (world units) at which other engines and sirens fade out.
  float engineHearing = 60.0f;
  float sirenHearing = 90.0f;

  void Start() override;
  void Update() override;

 private:
  std::vector<Ref<SceneObject>> sirens_;
  std::string lastState_;
  Vec3 lastVelocity_{0.0f};
  Vec3 lastPosition_{0.0f};
  bool haveLast_ = false;
};

}  // namespace gr
