// UserDriver: while switched on, drives the car from the keyboard (arrows or WASD, space for the
// handbrake), the first game controller and the four on-screen buttons the scene wires to it.
// Every source adds up: steering sums and is clamped, the pedals take the strongest source.
// Switched off or removed it gives no input.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class VehicleDrive;

class UserDriver : public Component {
 public:
  /// Objects carrying a Button whose pressed state counts as input.
  Ref<SceneObject> accelButton, brakeButton, leftButton, rightButton;
  /// Accelerate without a key held (a touch-layout option); braking still takes over.
  bool autoAccelerate = false;

  void Update() override;

 private:
  Ref<VehicleDrive> drive_;
};

}  // namespace gr
