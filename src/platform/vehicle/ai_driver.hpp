// AiDriver: while switched on, steers the car toward its target and picks throttle and brake.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class AiDriver : public Component {
 public:
  /// The transform to steer toward (another car, or a look-ahead target).
  void SetTarget(SceneObject* target) { target_ = target; }
  SceneObject* Target() const { return target_.Get(); }
  /// Caution in corners 0..1 (lower is braver); set per car for variety.
  float cornerCaution = 0.5f;
  /// Fraction of the car's top speed it aims for on straights.
  float speedFactor = 1.0f;

  void Update() override;

 private:
  Ref<SceneObject> target_;
};

}  // namespace gr
