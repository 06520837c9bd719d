// Physics-internal pieces shared by the physics sources: conversions to and from Bullet, the
// shape bundle colliders build, and the components' private state. Only for this folder.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace gr {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToGlm(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToGlm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// A Bullet shape together with the data it points into.
struct ColliderShape {
  std::unique_ptr<btCollisionShape> shape;
  // Triangle meshes and height fields read these arrays in place: they live as long as the shape.
  std::unique_ptr<btTriangleIndexVertexArray> triangles;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::vector<float> heights;
  // The children of a compound shape.
  std::vector<std::unique_ptr<btCollisionShape>> children;
  /// A WallCollider's boxes: contacts take the open face's normal, wheel rays pass them by.
  bool wall = false;
  /// A ground mesh: contacts take the upward normal of the triangle met.
  bool ground = false;
};

/// The user index of a wall's or a ground's collision object (others keep Bullet's default, -1).
inline constexpr int kWallUserIndex = 1;
inline constexpr int kGroundUserIndex = 2;

struct RigidBody::Impl {
  PhysicsWorld* world = nullptr;
  PhysicsWorld::Entry* entry = nullptr;
  btRigidBody* body = nullptr;
  // Set before the body exists; handed over when it is made.
  Vec3 velocity{0.0f};
  Vec3 angularVelocity{0.0f};
  Vec3 force{0.0f};
};

}  // namespace gr
