// Placeholder until the physics world lands: keeps the flags, moves nothing.
#include "platform/physics/rigid_body.hpp"

namespace gr {
struct RigidBody::Impl {
  Vec3 velocity{0.0f}, angular{0.0f};
};
RigidBody::RigidBody() = default;
RigidBody::RigidBody(float mass) : mass_(mass) {}
RigidBody::~RigidBody() = default;
void RigidBody::SetMass(float m) { mass_ = m; }
void RigidBody::SetKinematic(bool k) { kinematic_ = k; }
Vec3 RigidBody::Velocity() const { return impl_ ? impl_->velocity : Vec3(0.0f); }
void RigidBody::SetVelocity(const Vec3& v) { if (impl_) impl_->velocity = v; }
Vec3 RigidBody::AngularVelocity() const { return impl_ ? impl_->angular : Vec3(0.0f); }
void RigidBody::SetAngularVelocity(const Vec3& v) { if (impl_) impl_->angular = v; }
void RigidBody::AddRelativeForce(const Vec3&) {}
void RigidBody::AddForce(const Vec3&) {}
void RigidBody::Start() { impl_ = std::make_unique<Impl>(); }
void RigidBody::OnDestroy() {}
btRigidBody* RigidBody::Body() const { return nullptr; }
}  // namespace gr
