// VehicleDrive: a car's driving model, on the physics world's raycast wheels (it is the car's
// VehicleController). Every driver (player, AI, recovery, pursuit) goes through Move; the inputs
// of the last Move in a frame act on that frame's physics steps, and a frame without any Move
// leaves the car without input (it rolls on).
//
// Needs a RigidBody on the same object; the body takes its mass and centre of mass from `tuning`
// and, when the object has no colliders, the tuning's chassis box. Wheels: 0 front left,
// 1 front right, 2 rear left, 3 rear right.
#pragma once

#include <optional>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/physics/vehicle_body.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"

namespace gr {

class SceneObject;
class RigidBody;
class BlobShadow;

class VehicleDrive : public Component, public VehicleController {
 public:
  /// Multiplier from m/s to the speed the HUD shows, km/h: world units are metres.
  static constexpr float kSpeedFactor = 3.6f;
  /// Below this forward speed (m/s) a held footbrake stops braking and drives backwards.
  static constexpr float kReverseBelowSpeed = 1.0f;

  VehicleDrive() = default;
  explicit VehicleDrive(VehicleTuning t) : tuning(t) {}

  /// steering -1..1 (right positive), accel 0..1 (a negative value counts as footbrake),
  /// footbrake -1..0 (-1 full; positive values count as released), handbrake 0..1 (rear wheels).
  /// A footbrake of -1 without acceleration brakes a forward-moving car and, once it has stopped
  /// (below kReverseBelowSpeed), drives it backwards. Accelerating while rolling backwards brakes first.
  void Move(float steering, float accel, float footbrake, float handbrake);
  /// The rigid body's speed in km/h (world units per second times 3.6); 0 without a rigid body.
  float CurrentSpeed() const;
  /// Speed along the car's forward axis, world units per second (negative backwards).
  float ForwardSpeed() const;
  /// Last inputs given (for sound and the HUD).
  float Steering() const { return steer_; }
  float Accel() const { return accel_; }
  float Footbrake() const { return brake_; }
  float Handbrake() const { return handbrake_; }
  /// Front wheel lock at this speed (m/s), degrees: narrows with speed so fast cars do not flip.
  float MaxSteerDegreesAt(float speed) const;
  /// Front wheels' actual steering angle now, degrees (it follows the input at tuning.steerSpeed).
  float SteerAngleDegrees() const;
  /// Wheel i (0 front left, 1 front right, 2 rear left, 3 rear right): world transform for drawing.
  Vec3 WheelPosition(int i) const;
  Quat WheelRotation(int i) const;
  bool WheelOnGround(int i) const;
  /// Height of the lowest point where a wheel touches the ground; absent with no wheel down.
  std::optional<float> GroundUnderWheels() const;
  /// Sideways slip 0..1 of the tyres (screech).
  float SkidAmount() const;
  /// Slip 0..1 of wheel i alone (0 when it is off the ground).
  float WheelSkid(int i) const;
  /// True once the drive is attached to its body in the physics world.
  bool Attached() const { return physics_ != nullptr; }

  VehicleTuning tuning;
  /// Objects drawn as the four wheels (optional; the drive moves them).
  Ref<SceneObject> wheelObjects[4];

  void Start() override;
  void OnDestroy() override;

 private:
  // --- VehicleController, called by the physics world
  VehicleBuild Build() const override;
  void Attach(VehicleBody* body) override;
  /// A frame without any Move leaves the car without input.
  void BeforeSteps() override;
  /// Inputs to wheel forces for one fixed step of `h` seconds.
  void FixedStep(VehicleBody& body, float h) override;
  /// The wheel objects follow the wheels, and the blob shadow the ground under them.
  void AfterSteps(VehicleBody& body) override;

  /// Top of wheel i's suspension (where its ray starts), in the car object's axes.
  Vec3 WheelMount(int i) const;
  VehicleBody* physics_ = nullptr;  // while the physics world holds the car's body
  float steer_ = 0, accel_ = 0, brake_ = 0, handbrake_ = 0;
  float steerAngle_ = 0.0f;  // radians, smoothed
  bool movedThisFrame_ = false;
  mutable Ref<RigidBody> body_;
  Ref<BlobShadow> blob_;
};

}  // namespace gr
