/*
 * Routes each call by whether the Bullet body exists yet. Until Start hands the object to the
 * physics world and a body is made, velocities and forces are held in impl_; from then on they go
 * straight to the body, and are dropped while it is kinematic. Mass and kinematic changes are
 * stored here and passed to the world once there is one.
 */
#include "platform/physics/rigid_body.hpp"

#include "platform/physics/physics_internal.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {

RigidBody::RigidBody() : impl_(std::make_unique<Impl>()) {}
RigidBody::RigidBody(float mass) : impl_(std::make_unique<Impl>()), mass_(mass) {}
RigidBody::~RigidBody() = default;

void RigidBody::SetMass(float m) {
  mass_ = m;
  if (impl_->world) impl_->world->ApplyMass(*this);
}

void RigidBody::SetKinematic(bool k) {
  // Setting the same value again must not reach the world, because a switch leaves the body at
  // rest and would stop a moving one.
  if (k == kinematic_) return;
  kinematic_ = k;
  if (impl_->world) impl_->world->ApplyKinematic(*this);
}

Vec3 RigidBody::Velocity() const {
  if (!impl_->body) return impl_->velocity;
  return kinematic_ ? Vec3(0.0f) : ToGlm(impl_->body->getLinearVelocity());
}

void RigidBody::SetVelocity(const Vec3& v) {
  if (!impl_->body) {
    impl_->velocity = v;
    return;
  }
  if (kinematic_) return;
  impl_->body->setLinearVelocity(ToBt(v));
  // Bullet does not wake a sleeping body when its velocity is set, so without this a resting one
  // would stay put.
  impl_->body->activate(true);
}

Vec3 RigidBody::AngularVelocity() const {
  if (!impl_->body) return impl_->angularVelocity;
  return kinematic_ ? Vec3(0.0f) : ToGlm(impl_->body->getAngularVelocity());
}

void RigidBody::SetAngularVelocity(const Vec3& v) {
  if (!impl_->body) {
    impl_->angularVelocity = v;
    return;
  }
  if (kinematic_) return;
  impl_->body->setAngularVelocity(ToBt(v));
  impl_->body->activate(true);
}

void RigidBody::AddRelativeForce(const Vec3& localForce) {
  // The body's axes are the object's: its rotation is the object's rotation.
  if (!impl_->body) {
    // Calls add up here, and each force is turned to world axes by the rotation at the time of the
    // call.
    impl_->force += Owner().Rotation() * localForce;
    return;
  }
  if (kinematic_) return;
  const btVector3 world = impl_->body->getWorldTransform().getBasis() * ToBt(localForce);
  impl_->body->applyCentralForce(world);
  impl_->body->activate(true);
}

void RigidBody::AddForce(const Vec3& worldForce) {
  if (!impl_->body) {
    impl_->force += worldForce;
    return;
  }
  if (kinematic_) return;
  impl_->body->applyCentralForce(ToBt(worldForce));
  impl_->body->activate(true);
}

void RigidBody::Start() { GetScene().System<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDestroy() {
  if (impl_->world) impl_->world->RemoveBody(*this);
}

bool RigidBody::InWorld() const { return impl_->body != nullptr; }

}  // namespace gr
