// RigidBody: a body of the scene's dynamics world (Bullet), kept in step with its object.
#pragma once

#include <memory>

#include "platform/component.hpp"
#include "platform/math.hpp"

class btRigidBody;

namespace gr {

class PhysicsWorld;

class RigidBody : public Component {
 public:
  RigidBody();
  explicit RigidBody(float mass);
  ~RigidBody() override;

  float Mass() const { return mass_; }
  void SetMass(float m);
  /// A kinematic body is not moved by physics and can be placed by hand.
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool k);
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& v);
  /// A force along the body's own axes (x right, y up, z forward), in continuous mode:
  /// it acts over the next physics step.
  void AddRelativeForce(const Vec3& localForce);
  /// A force in world axes, continuous, over the next physics step.
  void AddForce(const Vec3& worldForce);
  /// Centre of mass offset in the body's own axes (lower for cars: stability).
  Vec3 centerOfMass{0.0f};
  float linearDamping = 0.05f;
  float angularDamping = 0.1f;
  float friction = 0.6f;

  void Start() override;
  void OnDestroy() override;
  /// The Bullet body, or nullptr before Start.
  btRigidBody* Body() const;

 private:
  friend class PhysicsWorld;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  float mass_ = 1.0f;
  bool kinematic_ = false;
};

}  // namespace gr
