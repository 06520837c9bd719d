// Collider: the base of the shapes that physics collides with.
//
// A collider on an object with a RigidBody (on itself or an ancestor) becomes part of that body's
// compound shape when the body starts; colliders added after that are not picked up. A collider
// without a body is static scenery (terrain, road, barriers), placed in the world when it starts at
// its object's world transform and scale; call Refresh after moving it.
#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

struct ColliderShape;
class PhysicsWorld;

class Collider : public Component {
 public:
  float friction = 0.8f;
  float restitution = 0.0f;

  /// Re-places a static collider after its object moved, was scaled or changed its data.
  void Refresh();

  void Start() override;
  void OnDestroy() override;

 protected:
  friend class PhysicsWorld;
  /// Fills `out` with the Bullet shape at `scale` (the object's world scale), centred on
  /// LocalCenter(); `dynamic` asks for a shape a moving body may use. False when there is nothing.
  virtual bool BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const = 0;
  /// Where the shape's own origin sits in the object's axes (before scale).
  virtual Vec3 LocalCenter() const { return Vec3(0.0f); }

 private:
  bool registered_ = false;  // as static scenery
};

}  // namespace gr
