// VehicleDrive: a car's physics on Bullet's raycast vehicle. Every driver (player, AI, recovery,
// pursuit) goes through Move; the inputs of the last Move in a frame act on the next physics steps.
#pragma once

#include <memory>
#include <string>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

/// Per-model handling: what makes the five cars feel different.
struct VehicleTuning {
  float mass = 1100.0f;          // kg
  float enginePower = 3500.0f;   // engine force at the wheels, N
  float topSpeed = 45.0f;        // world units per second
  float brakeForce = 120.0f;
  float reverseSpeed = 12.0f;    // world units per second
  float maxSteerDegrees = 32.0f;
  float grip = 2.2f;             // tyre friction slip
  float suspensionStiffness = 28.0f;
  float suspensionRestLength = 0.35f;
  float suspensionTravel = 0.25f;
  float rollInfluence = 0.08f;
  float wheelRadius = 0.32f;
  Vec3 halfExtents{0.85f, 0.55f, 2.1f};  // chassis box
  float wheelbaseHalf = 1.3f;
  float trackHalf = 0.75f;
  float centerOfMassHeight = -0.45f;     // below the box centre, for stability
};

class VehicleDrive : public Component {
 public:
  VehicleDrive();
  explicit VehicleDrive(VehicleTuning t);
  ~VehicleDrive() override;

  /// Inputs in -1..1. A footbrake of -1 without acceleration brakes a forward-moving car and,
  /// once it has stopped, drives it backwards.
  void Move(float steering, float accel, float footbrake, float handbrake);
  /// The rigid body's speed in world units per second times 2.2369363; 0 without a rigid body.
  float CurrentSpeed() const;
  /// Speed along the car's forward axis, world units per second (negative backwards).
  float ForwardSpeed() const;
  /// Last inputs given (for sound and the HUD).
  float Steering() const { return steer_; }
  float Accel() const { return accel_; }
  float Footbrake() const { return brake_; }
  float Handbrake() const { return handbrake_; }
  /// Wheel i (0 front left, 1 front right, 2 rear left, 3 rear right): world transform for drawing.
  Vec3 WheelPosition(int i) const;
  Quat WheelRotation(int i) const;
  bool WheelOnGround(int i) const;
  /// Sideways slip 0..1 of the tyres (screech).
  float SkidAmount() const;

  VehicleTuning tuning;
  /// Objects drawn as the four wheels (optional; the drive moves them).
  Ref<SceneObject> wheelObjects[4];

  void Start() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float steer_ = 0, accel_ = 0, brake_ = 0, handbrake_ = 0;
  bool movedThisFrame_ = false;
};

}  // namespace gr
