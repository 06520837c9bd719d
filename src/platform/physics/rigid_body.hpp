// RigidBody: a body of the scene's dynamics world (Bullet), kept in step with its object.
//
// Its shape is the compound of the colliders on its object and children (not those under another
// body); without any it is the car's chassis box when the object carries a VehicleController (its
// bottom a little above the car's underside: the wheels carry the car), else a 1 m box. A
// VehicleController on the object also sets the mass and centre of mass from its build. Moving the object by
// hand teleports the body (see physics_world.hpp).
#pragma once

#include <memory>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class PhysicsWorld;

class RigidBody : public Component {
 public:
  RigidBody();
  explicit RigidBody(float mass);
  ~RigidBody() override;

  /// kg.
  float Mass() const { return mass_; }
  void SetMass(float m);
  /// A kinematic body is not moved by physics and can be placed by hand. Switching either way
  /// leaves the body at rest (no velocity, no pending forces).
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool k);
  /// Velocity of the centre of mass, m/s (zero while kinematic).
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);
  /// rad/s, world axes.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& v);
  /// A force along the body's own axes (x right, y up, z forward), N, in continuous mode:
  /// it acts over the next physics step. Ignored while kinematic.
  void AddRelativeForce(const Vec3& localForce);
  /// A force in world axes, N, continuous, over the next physics step. Ignored while kinematic.
  void AddForce(const Vec3& worldForce);
  /// Centre of mass offset in the body's own axes (lower for cars: stability). Read at Start.
  Vec3 centerOfMass{0.0f};
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  /// Friction of the body's own surface (a car's chassis scraping a barrier), combined by product.
  float friction = 0.4f;

  void Start() override;
  void OnDestroy() override;
  /// True once the physics world has made the body (after Start).
  bool InWorld() const;

 private:
  friend class PhysicsWorld;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float mass_ = 1.0f;
  bool kinematic_ = false;
};

}  // namespace gr
