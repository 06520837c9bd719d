/*
 * Merges keyboard, gamepad and on-screen buttons into one command for the car's VehicleDrive. It
 * has to send it every frame, because the drive zeroes its inputs before stepping if no Move
 * arrived.
 */
#include "platform/vehicle/user_driver.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/sibling.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {
bool Pressed(const Ref<SceneObject>& o) {
  const SceneObject* obj = o.Get();
  if (!obj || !obj->ActiveInHierarchy()) return false;
  const Button* b = obj->GetComponent<Button>();
  return b && b->IsPressed();
}
// std::clamp would let a NaN through, so a non-finite axis counts as centred.
float Axis(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

void UserDriver::Update() {
  VehicleDrive* drive = Sibling(drive_, Owner());
  if (!drive) return;
  const InputState& in = Input();
  float steer = 0.0f, accel = 0.0f, brake = 0.0f, hand = 0.0f;

  if (in.Held(Key::Left) || in.Held(Key::A) || Pressed(leftButton)) steer -= 1.0f;
  if (in.Held(Key::Right) || in.Held(Key::D) || Pressed(rightButton)) steer += 1.0f;
  if (in.Held(Key::Up) || in.Held(Key::W) || Pressed(accelButton)) accel = 1.0f;
  if (in.Held(Key::Down) || in.Held(Key::S) || Pressed(brakeButton)) brake = 1.0f;
  if (in.Held(Key::Space)) hand = 1.0f;
  if (in.gamepad.connected) {
    steer += Axis(in.gamepad.steer);
    accel = std::max(accel, std::clamp(Axis(in.gamepad.throttle), 0.0f, 1.0f));
    brake = std::max(brake, std::clamp(Axis(in.gamepad.brake), 0.0f, 1.0f));
    if (in.gamepad.handbrake) hand = 1.0f;
  }
  // Even a light touch of the brake drops the forced throttle, while throttle from another source
  // stays.
  if (autoAccelerate && brake == 0.0f) accel = 1.0f;
  // The brake is passed as 0 to -1, since VehicleDrive negates it to get the pedal.
  drive->Move(std::clamp(steer, -1.0f, 1.0f), accel, -brake, hand);
}

}  // namespace gr
