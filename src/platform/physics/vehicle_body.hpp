// VehicleBody and VehicleController: a car as the physics world sees it, a rigid body carried on
// four raycast wheels (Bullet's raycast vehicle), and the driving model that turns a driver's
// inputs into the wheels' forces. The physics world owns the body; the driving model (the vehicle
// kit's VehicleDrive, a component on the car's object beside its RigidBody) implements
// VehicleController and registers with PhysicsWorld::AddVehicle. The world asks it how the car is
// built when the body is made, and calls it every frame and before every fixed step (the order is
// in physics_world.hpp).
//
// Wheels: 0 front left, 1 front right, 2 rear left, 3 rear right. Lengths in metres.
#pragma once

#include "platform/math.hpp"

namespace gr {

/// How a car is built, read when its body is made.
struct VehicleBuild {
  float mass = 1000.0f;
  /// In the car object's axes.
  Vec3 centerOfMass{0.0f};
  /// The chassis box when the car's object has no colliders, in the object's axes; its bottom is
  /// the car's underside.
  Vec3 chassisHalfExtents{0.8f, 0.6f, 2.0f};
  Vec3 chassisCenter{0.0f};
  /// Top of each wheel's suspension, where its ray starts, in the object's axes.
  Vec3 wheelMounts[4] = {};
  float wheelRadius = 0.3f;
  float suspensionRestLength = 0.3f;
  /// Spring rate per kg of the car, damping as a share of critical, travel either way.
  float suspensionStiffness = 30.0f;
  float suspensionDamping = 0.5f;
  float suspensionTravel = 0.2f;
  /// The tyres' friction slip at the start (the driving model may change it every step).
  float grip = 1.0f;
  /// How much of a wheel's side force rolls the body (0 none, 1 all of it).
  float rollInfluence = 0.1f;
};

/// A car's body on its wheels, valid from VehicleController::Attach until it is taken away.
class VehicleBody {
 public:
  static constexpr int kWheels = 4;

  // --- the chassis now
  virtual Vec3 Velocity() const = 0;  // of the centre of mass, m/s
  virtual Quat Rotation() const = 0;
  virtual Vec3 Forward() const = 0;  // the body's own axes, in world axes
  virtual Vec3 Up() const = 0;

  // --- each wheel as the last step left it
  virtual bool InContact(int wheel) const = 0;
  /// Length of its spring now, m (the rest length when it has no contact).
  virtual float SuspensionLength(int wheel) const = 0;
  /// Its hub's world position.
  virtual Vec3 HubPosition(int wheel) const = 0;
  /// How far it has rolled, radians.
  virtual float Spin(int wheel) const = 0;
  /// 1 while its tyre grips, less while it slides sideways.
  virtual float TyreGrip(int wheel) const = 0;

  // --- inputs for the next step
  virtual void SetSteering(int wheel, float radians) = 0;
  virtual void SetEngineForce(int wheel, float newtons) = 0;
  /// The most impulse in the step that stops the wheel.
  virtual void SetBrake(int wheel, float impulse) = 0;
  virtual void SetFrictionSlip(int wheel, float slip) = 0;
  /// A force on the chassis at the top of a wheel's suspension, world axes, over the next step.
  virtual void PushAtMount(int wheel, const Vec3& force) = 0;
  /// A force through the centre of mass, world axes, over the next step.
  virtual void PushCentre(const Vec3& force) = 0;

 protected:
  ~VehicleBody() = default;
};

/// The driving model of a car, as the physics world calls it.
class VehicleController {
 public:
  virtual ~VehicleController() = default;
  /// How the car is built; asked when its body is made.
  virtual VehicleBuild Build() const = 0;
  /// The world made the car's body (`body`), or took it away (nullptr: the car's RigidBody or the
  /// world itself went).
  virtual void Attach(VehicleBody* body) = 0;
  /// Once every frame, before that frame's steps (also when it takes none).
  virtual void BeforeSteps() = 0;
  /// Before each fixed step of `seconds`: set the wheels' inputs.
  virtual void FixedStep(VehicleBody& body, float seconds) = 0;
  /// After a frame's steps, once the chassis has moved its object.
  virtual void AfterSteps(VehicleBody& body) = 0;
};

}  // namespace gr
