/*
 * Decides whether a collider stands in the world as static scenery: only when neither its object
 * nor an ancestor has a RigidBody. Start adds it, Refresh takes it out and adds it again, and
 * OnDestroy removes it.
 */
#include "platform/physics/collider.hpp"

#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {
// A collider under a body is part of that body's shape, not scenery.
bool UnderBody(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (p->GetComponent<RigidBody>()) return true;
  return false;
}
}  // namespace

void Collider::Start() {
  if (!UnderBody(Owner())) GetScene().System<PhysicsWorld>().AddStatic(*this);
}

void Collider::Refresh() {
  PhysicsWorld* world = GetScene().FindSystem<PhysicsWorld>();
  // RemoveStatic clears registered_; otherwise AddStatic would return at once and keep the old
  // shape.
  if (registered_ && world) world->RemoveStatic(*this);
  if (Started() && Alive() && Owner().ActiveInHierarchy() && !UnderBody(Owner()))
    GetScene().System<PhysicsWorld>().AddStatic(*this);
}

void Collider::OnDestroy() {
  if (!registered_) return;
  if (PhysicsWorld* world = GetScene().FindSystem<PhysicsWorld>()) world->RemoveStatic(*this);
}

}  // namespace gr
