// Sections: records; set-up and tear-down; the frame step; bodies; static colliders; vehicles; queries.
#include "platform/physics/physics_world.hpp"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/physics/vehicle_body.hpp"
#include "platform/scene_object.hpp"

namespace gr {

// --- records

/// A static mesh triangle in world space, as a wheel's ray tests it.
struct WorldTriangle {
  btVector3 corner[3];
  btVector3 normal;  // (corner 1 - corner 0) x (corner 2 - corner 0), not normalised
};

/// A body of the world: a RigidBody's (dynamic or kinematic) or a static collider's.
struct PhysicsWorld::Entry {
  RigidBody* body = nullptr;
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderShape> shapes;
  std::unique_ptr<btRigidBody> rb;
  Vec3 com{0.0f};
  btVector3 inertia{0, 0, 0};
  float mass = 0.0f;
  // The object's transform as physics last wrote or read it: a difference means game code moved it.
  Vec3 lastPos{0.0f};
  Quat lastRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool inWorld = false;
  Vehicle* vehicle = nullptr;
  // A car's chassis held up by its wheels, well clear of the ground under it this step.
  bool clearOfGround = false;
  // A static triangle mesh's triangles in world space, by part: made the first time a wheel stands
  // on it, so that following a wheel from triangle to triangle reads no vertex arrays.
  std::vector<std::vector<WorldTriangle>> triangles;
  bool trianglesMade = false;
};

namespace wheel_rays {

/// Wheel rays that do not see their own chassis (they start inside it), nor walls (a car leaning
/// on one must not stand on it). Before each step the bodies near the car are gathered once from
/// the broadphase, so the four rays test only those.
/// Each wheel also remembers the static mesh triangle it last stood on: while its ray still meets
/// that triangle, the rest of that mesh cannot be nearer (a road is a surface, not a stack), so the
/// mesh's tree is not walked again. Everything else near the car is still tested.
class ChassisRaycaster final : public btVehicleRaycaster {
 public:
  ChassisRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {
    near_.reserve(16);
  }

  /// Everything that may lie under the wheels during the next step: the chassis' box grown by
  /// `reach` (the rays' length plus the way the car can travel in a step).
  void Gather(float reach) {
    near_.clear();
    wheel_ = 0;
    const btBroadphaseProxy* self = chassis_->getBroadphaseHandle();
    if (!self) return;
    const btVector3 grow(reach, reach, reach);
    struct Collect : btBroadphaseAabbCallback {
      Collect(std::vector<btCollisionObject*>& out, const btCollisionObject* self) : out(out), self(self) {}
      bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o != self && o->hasContactResponse() && btRigidBody::upcast(o) &&
            o->getUserIndex() != kWallUserIndex)
          out.push_back(o);
        return true;
      }
      std::vector<btCollisionObject*>& out;
      const btCollisionObject* self;
    } collect(near_, chassis_);
    world_->getBroadphase()->aabbTest(self->m_aabbMin - grow, self->m_aabbMax + grow, collect);
  }

  /// Forgets the remembered triangles (a static body went, or the car was moved far).
  void Forget() {
    for (auto& c : cache_) c.object = nullptr;
    for (auto& g : onGround_) g = false;
  }
  /// Wheel i's last ray met ground (a road, a verge).
  bool OnGround(int i) const { return i >= 0 && i < kWheels && onGround_[i]; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    // Bullet casts the wheels' rays in order, once per step each.
    Remembered* memo = wheel_ < kWheels ? &cache_[wheel_] : nullptr;
    ++wheel_;
    Callback cb(from, to);
    const btCollisionObject* skip = nullptr;
    if (memo && memo->object && std::find(near_.begin(), near_.end(), memo->object) != near_.end() &&
        HitNearMemo(*memo, from, to, cb)) {
      cb.m_collisionObject = memo->object;
      cb.m_hitPointWorld.setInterpolate3(from, to, cb.m_closestHitFraction);
      skip = memo->object;
    }
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    for (btCollisionObject* o : near_) {
      if (o == skip) continue;
      const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
      btScalar param = cb.m_closestHitFraction;
      btVector3 normal;
      if (!proxy || !btRayAabb(from, to, proxy->m_aabbMin, proxy->m_aabbMax, param, normal)) continue;
      btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb);
    }
    if (memo) onGround_[wheel_ - 1] = cb.hasHit() && cb.m_collisionObject->getUserIndex() == kGroundUserIndex;
    if (!cb.hasHit()) {
      if (memo) memo->object = nullptr;
      return nullptr;
    }
    if (memo && cb.m_collisionObject != skip) Remember(*memo, cb);
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  static constexpr int kWheels = 4;
  struct Remembered {
    const btCollisionObject* object = nullptr;
    int part = -1, triangle = -1;
    const WorldTriangle* corners = nullptr;
  };
  // How far along a mesh's triangle list the wheel's next triangle is looked for: a road's band
  // has two triangles a station, in driving order.
  static constexpr int kNeighbours = 4;
  // The closest hit, with the triangle it came from.
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    int part = -1, triangle = -1;
  };

  // The world-space triangles of a static mesh, made on first use.
  static const std::vector<std::vector<WorldTriangle>>& Triangles(const btCollisionObject* o) {
    auto* e = static_cast<PhysicsWorld::Entry*>(o->getUserPointer());
    if (e->trianglesMade) return e->triangles;
    e->trianglesMade = true;
    const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(o->getCollisionShape());
    const btStridingMeshInterface* data = mesh->getMeshInterface();
    const btVector3 scale = mesh->getLocalScaling();
    e->triangles.resize(static_cast<size_t>(data->getNumSubParts()));
    for (int part = 0; part < data->getNumSubParts(); ++part) {
      const unsigned char* vertexBase = nullptr;
      const unsigned char* indexBase = nullptr;
      int vertexCount = 0, stride = 0, indexStride = 0, faces = 0;
      PHY_ScalarType vertexType, indexType;
      data->getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, stride, &indexBase,
                                             indexStride, faces, indexType, part);
      // Other layouts stay empty: their triangles are never remembered.
      if (vertexType == PHY_FLOAT && indexType == PHY_INTEGER) {
        auto& list = e->triangles[static_cast<size_t>(part)];
        list.resize(static_cast<size_t>(faces));
        for (int t = 0; t < faces; ++t) {
          const int* idx = reinterpret_cast<const int*>(indexBase + static_cast<size_t>(t) * indexStride);
          WorldTriangle& tri = list[static_cast<size_t>(t)];
          for (int k = 0; k < 3; ++k) {
            const float* v =
                reinterpret_cast<const float*>(vertexBase + static_cast<size_t>(idx[k]) * stride);
            tri.corner[k] = o->getWorldTransform()(btVector3(v[0], v[1], v[2]) * scale);
          }
          tri.normal = (tri.corner[1] - tri.corner[0]).cross(tri.corner[2] - tri.corner[0]);
        }
      }
      data->unLockReadOnlyVertexBase(part);
    }
    return e->triangles;
  }

  // Triangle `t` of part `part` of a static mesh, in world space; nothing past its ends.
  static const WorldTriangle* TriangleAt(const btCollisionObject* o, int part, int t) {
    const auto& parts = Triangles(o);
    if (part < 0 || static_cast<size_t>(part) >= parts.size() || t < 0 ||
        static_cast<size_t>(t) >= parts[static_cast<size_t>(part)].size())
      return nullptr;
    return &parts[static_cast<size_t>(part)][static_cast<size_t>(t)];
  }

  // A hit on a static triangle mesh: keep that triangle in world space.
  static void Remember(Remembered& memo, const Callback& cb) {
    memo.object = nullptr;
    const btCollisionObject* o = cb.m_collisionObject;
    if (!o->isStaticObject() || cb.triangle < 0 || cb.part < 0 ||
        o->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
      return;
    memo.corners = TriangleAt(o, cb.part, cb.triangle);
    if (!memo.corners) return;
    memo.object = o;
    memo.part = cb.part;
    memo.triangle = cb.triangle;
  }

  // The ray against the remembered triangle, else against its neighbours in the mesh's list (the
  // nearest of those it meets is remembered instead). The hit goes into `cb` as Bullet's own mesh
  // test would put it.
  static bool HitNearMemo(Remembered& memo, const btVector3& from, const btVector3& to, Callback& cb) {
    btScalar f = cb.m_closestHitFraction;
    btVector3 n;
    if (RayTriangle(from, to, *memo.corners, f, n)) {
      cb.m_closestHitFraction = f;
      cb.m_hitNormalWorld = n;
      return true;
    }
    int best = -1;
    const WorldTriangle* bestTriangle = nullptr;
    for (int step = 1; step <= kNeighbours; ++step)
      for (int t : {memo.triangle + step, memo.triangle - step}) {
        const WorldTriangle* c = TriangleAt(memo.object, memo.part, t);
        if (!c || !RayTriangle(from, to, *c, f, n)) continue;
        best = t;
        bestTriangle = c;
        cb.m_closestHitFraction = f;
        cb.m_hitNormalWorld = n;
      }
    if (best < 0) return false;
    memo.triangle = best;
    memo.corners = bestTriangle;
    return true;
  }

  // Bullet's own ray-triangle test (btTriangleRaycastCallback), so a hit found here is the one its
  // mesh test finds: a crossing of the triangle's plane nearer than `fraction` (which it lowers),
  // inside the triangle with its small edge tolerance; the normal faces the ray's start.
  static bool RayTriangle(const btVector3& from, const btVector3& to, const WorldTriangle& tri,
                          btScalar& fraction, btVector3& normal) {
    const btVector3(&c)[3] = tri.corner;
    btVector3 triangleNormal = tri.normal;
    const btScalar dist = c[0].dot(triangleNormal);
    const btScalar distA = triangleNormal.dot(from) - dist;
    const btScalar distB = triangleNormal.dot(to) - dist;
    if (distA * distB >= btScalar(0.0)) return false;
    const btScalar distance = distA / (distA - distB);
    if (!(distance < fraction)) return false;
    const btScalar tolerance = triangleNormal.length2() * btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = c[0] - point, v1p = c[1] - point, v2p = c[2] - point;
    if (v0p.cross(v1p).dot(triangleNormal) < tolerance || v1p.cross(v2p).dot(triangleNormal) < tolerance ||
        v2p.cross(v0p).dot(triangleNormal) < tolerance)
      return false;
    triangleNormal.normalize();
    normal = distA <= btScalar(0.0) ? -triangleNormal : triangleNormal;
    fraction = distance;
    return true;
  }

  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
  std::vector<btCollisionObject*> near_;
  Remembered cache_[kWheels];
  bool onGround_[kWheels] = {};
  int wheel_ = 0;
};

}  // namespace wheel_rays

using wheel_rays::ChassisRaycaster;

/// A car: its controller, and once its RigidBody's body exists, Bullet's raycast vehicle on it.
struct PhysicsWorld::Vehicle final : VehicleBody {
  VehicleController* controller = nullptr;
  SceneObject* car = nullptr;
  VehicleBuild build;  // as the controller gave it when the body was made
  Entry* chassis = nullptr;
  std::unique_ptr<ChassisRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;  // after the raycaster: goes first
  bool actionInWorld = false;

  // --- VehicleBody, for the controller while the vehicle exists
  btRigidBody& Chassis() const { return *chassis->rb; }
  const btWheelInfo& Wheel(int i) const { return vehicle->getWheelInfo(i); }
  Vec3 Velocity() const override { return ToGlm(Chassis().getLinearVelocity()); }
  Quat Rotation() const override { return ToGlm(Chassis().getWorldTransform().getRotation()); }
  Vec3 Forward() const override { return ToGlm(Chassis().getWorldTransform().getBasis().getColumn(2)); }
  Vec3 Up() const override { return ToGlm(Chassis().getWorldTransform().getBasis().getColumn(1)); }
  bool InContact(int i) const override { return Wheel(i).m_raycastInfo.m_isInContact; }
  float SuspensionLength(int i) const override { return Wheel(i).m_raycastInfo.m_suspensionLength; }
  Vec3 HubPosition(int i) const override {
    const btWheelInfo& w = Wheel(i);
    return ToGlm(Chassis().getWorldTransform()(w.m_chassisConnectionPointCS +
                                               w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength));
  }
  float Spin(int i) const override { return Wheel(i).m_rotation; }
  float TyreGrip(int i) const override { return Wheel(i).m_skidInfo; }
  void SetSteering(int i, float radians) override { vehicle->setSteeringValue(radians, i); }
  void SetEngineForce(int i, float newtons) override { vehicle->applyEngineForce(newtons, i); }
  void SetBrake(int i, float impulse) override { vehicle->setBrake(impulse, i); }
  void SetFrictionSlip(int i, float slip) override { vehicle->getWheelInfo(i).m_frictionSlip = slip; }
  void PushAtMount(int i, const Vec3& force) override {
    Chassis().applyForce(ToBt(force),
                         Chassis().getWorldTransform().getBasis() * Wheel(i).m_chassisConnectionPointCS);
  }
  void PushCentre(const Vec3& force) override { Chassis().applyCentralForce(ToBt(force)); }
};

struct PhysicsWorld::Impl {
  // Bullet's core, released in reverse: the world before what it uses.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  // Creation order, so every pass visits them in the same order on every run.
  std::vector<std::unique_ptr<Entry>> bodies;
  std::vector<std::unique_ptr<Entry>> statics;
  std::vector<std::unique_ptr<Vehicle>> vehicles;
  bool pendingVehicles = false;
};

namespace {

constexpr float kUnderbodyGap = 0.12f;  // m between a car's underside and its collision box

Vec3 WorldScale(const SceneObject& o) {
  Mat4 m = o.WorldMatrix();
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

btTransform BodyTransform(const Vec3& pos, const Quat& rot, const Vec3& com) {
  return btTransform(ToBt(rot), ToBt(pos + rot * com));
}

void ZeroMotion(btRigidBody& b) {
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
}

// Contacts with two kinds of scenery are set onto the plane a body should meet there, so that it
// never catches on the joints between the pieces the scenery is made of (a box's end, a triangle's
// edge, which would otherwise stop a body sliding across them dead):
// - a wall's box: the plane of its open (+X) face, met at the height of the moving body's centre
//   of mass, so that a car hitting a barrier is turned and slowed by it but never tipped over it;
// - ground (a road, a verge): the plane of the triangle met, facing up.
// Bullet calls this for every new contact point of an object flagged CF_CUSTOM_MATERIAL_CALLBACK;
// the wrappers are a compound's children and a mesh's triangles.
bool SceneryContact(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                    const btCollisionObjectWrapper* b, int, int) {
  auto kind = [](const btCollisionObjectWrapper* w) { return w->getCollisionObject()->getUserIndex(); };
  const bool sceneryB = kind(b) == kWallUserIndex || kind(b) == kGroundUserIndex;
  const btCollisionObjectWrapper* scenery = sceneryB ? b : a;
  const btCollisionObjectWrapper* body = sceneryB ? a : b;
  if (kind(body) == kWallUserIndex || kind(body) == kGroundUserIndex) return false;
  const btTransform& t = scenery->getWorldTransform();
  btVector3 normal, face;
  if (kind(scenery) == kWallUserIndex &&
      scenery->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto* box = static_cast<const btBoxShape*>(scenery->getCollisionShape());
    normal = t.getBasis().getColumn(0);
    face = t.getOrigin() + normal * box->getHalfExtentsWithMargin().x();
  } else if (kind(scenery) == kGroundUserIndex &&
             scenery->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    const auto* tri = static_cast<const btTriangleShape*>(scenery->getCollisionShape());
    const btVector3 v0 = t(tri->getVertexPtr(0)), v1 = t(tri->getVertexPtr(1)), v2 = t(tri->getVertexPtr(2));
    normal = (v1 - v0).cross(v2 - v0);
    if (normal.length2() < btScalar(1e-12)) return false;
    normal.normalize();
    if (normal.y() < 0) normal = -normal;
    face = v0;
  } else {
    return false;
  }
  btVector3 other = sceneryB ? cp.m_positionWorldOnA : cp.m_positionWorldOnB;
  const btScalar depth = (other - face).dot(normal);
  if (kind(scenery) == kWallUserIndex)
    if (const btRigidBody* rb = btRigidBody::upcast(body->getCollisionObject());
        rb && !rb->isStaticOrKinematicObject())
      other.setY(rb->getCenterOfMassPosition().y());
  const btVector3 onScenery = other - normal * depth;
  if (sceneryB) {
    cp.m_normalWorldOnB = normal;
    cp.m_positionWorldOnA = other;
    cp.m_positionWorldOnB = onScenery;
  } else {
    cp.m_normalWorldOnB = -normal;
    cp.m_positionWorldOnA = onScenery;
    cp.m_positionWorldOnB = other;
  }
  cp.m_distance1 = depth;
  cp.m_localPointA = a->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnA);
  cp.m_localPointB = b->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
  return true;
}

// A car standing on its four wheels has its body well above the ground: the test of its boxes
// against the road's triangles would find nothing, and walking the road's tree for it is most of
// the collision work of a race. The height that counts as clear is three times what a contact
// needs (Bullet's contact threshold for a car is about 5 cm), which leaves room for the road to
// bend away from the plane of the wheels under the car's overhangs.
constexpr btScalar kGroundClearance = 0.15f;
// The wheels' contacts must lie on one plane within this, or the ground under the car is not flat
// enough to judge by them.
constexpr btScalar kContactsFlat = 0.03f;

// The height of the lowest corner of the chassis' boxes above the plane of the four wheel contacts;
// nothing when a wheel is off the ground or on something other than ground.
std::optional<btScalar> ChassisAboveContacts(const btRaycastVehicle& v, const ChassisRaycaster& rays,
                                             const btRigidBody& chassis) {
  if (v.getNumWheels() != 4) return std::nullopt;
  btVector3 p[4];
  for (int i = 0; i < 4; ++i) {
    const btWheelInfo::RaycastInfo& r = v.getWheelInfo(i).m_raycastInfo;
    if (!r.m_isInContact || !rays.OnGround(i)) return std::nullopt;
    p[i] = r.m_contactPointWS;
  }
  // Wheels 0 front left, 1 front right, 2 rear left, 3 rear right: the diagonals span the plane.
  btVector3 n = (p[3] - p[0]).cross(p[2] - p[1]);
  if (n.length2() < btScalar(1e-8)) return std::nullopt;
  n.normalize();
  if (n.y() < 0) n = -n;
  btScalar d = 0;
  for (const auto& q : p) d += n.dot(q);
  d *= btScalar(0.25);
  for (const auto& q : p)
    if (btFabs(n.dot(q) - d) > kContactsFlat) return std::nullopt;
  const auto* shape = chassis.getCollisionShape();
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return std::nullopt;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  btScalar lowest = BT_LARGE_FLOAT;
  for (int c = 0; c < compound->getNumChildShapes(); ++c) {
    const btCollisionShape* child = compound->getChildShape(c);
    if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    const btVector3 half = static_cast<const btBoxShape*>(child)->getHalfExtentsWithMargin();
    const btTransform t = chassis.getWorldTransform() * compound->getChildTransform(c);
    for (int k = 0; k < 8; ++k) {
      const btVector3 corner((k & 1) ? half.x() : -half.x(), (k & 2) ? half.y() : -half.y(),
                             (k & 4) ? half.z() : -half.z());
      lowest = std::min(lowest, n.dot(t(corner)) - d);
    }
  }
  return lowest;
}

bool HasContacts(btCollisionAlgorithm* algorithm) {
  static btManifoldArray manifolds;
  manifolds.resize(0);
  algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i)
    if (manifolds[i]->getNumContacts() > 0) return true;
  return false;
}

// The dispatcher's pair step, leaving out a clear chassis against the ground (while the pair holds
// no contacts from before: those must be refreshed away as usual).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto clear = [](const btCollisionObject* body, const btCollisionObject* ground) {
    if (ground->getUserIndex() != kGroundUserIndex) return false;
    const auto* e = static_cast<const PhysicsWorld::Entry*>(body->getUserPointer());
    return e && e->clearOfGround;
  };
  if ((clear(a, b) || clear(b, a)) && (!pair.m_algorithm || !HasContacts(pair.m_algorithm))) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Colliders of `o` and its children, not crossing into a child that has a body of its own.
void GatherColliders(SceneObject& o, bool root, std::vector<Collider*>& out) {
  if (!root && o.GetComponent<RigidBody>()) return;
  for (auto* c : o.GetComponents<Collider>()) out.push_back(c);
  for (auto* ch : o.Children()) GatherColliders(*ch, false, out);
}

}  // namespace

// --- set-up and tear-down

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>()), scene_(&scene) {
  Impl& m = *impl_;
  // Bullet's default pools hold 4096 contact manifolds and algorithms, 4 MB touched up front; a
  // race has far fewer pairs at once, and a full pool only means the heap is asked.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  m.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
  m.dispatcher->setNearCallback(&NearCallback);
  m.broadphase = std::make_unique<btDbvtBroadphase>();
  m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m.world = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(),
                                                      m.config.get());
  m.world->setGravity(btVector3(0, -kGravity, 0));
  // Static scenery never moves (a moved collider is taken out and put back): only the bodies that
  // can move have their bounds worked out again on every step.
  m.world->setForceUpdateAllAabbs(false);
  gContactAddedCallback = &SceneryContact;
}

PhysicsWorld::~PhysicsWorld() {
  Impl& m = *impl_;
  // Components normally unregister in OnDestroy; whatever is left is released here, world last.
  for (auto& v : m.vehicles) {
    if (v->actionInWorld) m.world->removeAction(v->vehicle.get());
    v->controller->Attach(nullptr);
  }
  m.vehicles.clear();
  for (auto* list : {&m.bodies, &m.statics})
    for (auto& e : *list) {
      if (e->inWorld) m.world->removeRigidBody(e->rb.get());
      if (e->body) *e->body->impl_ = RigidBody::Impl{};
      if (e->collider) e->collider->registered_ = false;
    }
  m.bodies.clear();
  m.statics.clear();
}

Vec3 PhysicsWorld::Gravity() const { return ToGlm(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  for (auto& e : impl_->bodies)
    if (!e->rb->isStaticOrKinematicObject()) e->rb->setGravity(ToBt(g));
}

int PhysicsWorld::BodyCount() const { return impl_->world->getNumCollisionObjects(); }

// --- the frame step

void PhysicsWorld::Step(Scene& scene, const GameTime& time) {
  (void)scene;
  Impl& m = *impl_;
  for (auto& v : m.vehicles) v->controller->BeforeSteps();

  if (time.deltaTime > 0.0f) accumulator_ += time.deltaTime;
  // A frame a hair shorter than the step (a nominal 60 Hz display) still takes its step.
  constexpr double kTolerance = kFixedStep * 0.01;
  int steps = 0;
  while (accumulator_ + kTolerance >= kFixedStep && steps < kMaxStepsPerFrame) {
    accumulator_ -= kFixedStep;
    ++steps;
  }
  if (accumulator_ >= kFixedStep) accumulator_ = 0.0;  // more than the engine hands on: no backlog

  if (m.pendingVehicles) AttachPendingVehicles();
  SyncFromObjects();
  for (int i = 0; i < steps; ++i) {
    for (auto& v : m.vehicles)
      if (v->actionInWorld) {
        v->controller->FixedStep(*v, static_cast<float>(kFixedStep));
        const VehicleBuild& t = v->build;
        const float travel = v->chassis->rb->getLinearVelocity().length() * static_cast<float>(kFixedStep);
        v->raycaster->Gather(t.suspensionRestLength + t.wheelRadius + 2.0f * travel + 0.25f);
        const auto above = ChassisAboveContacts(*v->vehicle, *v->raycaster, *v->chassis->rb);
        v->chassis->clearOfGround = above && *above > kGroundClearance;
      } else if (v->chassis) {
        v->chassis->clearOfGround = false;
      }
    m.world->stepSimulation(static_cast<btScalar>(kFixedStep), 0, static_cast<btScalar>(kFixedStep));
    ++stepCount_;
  }
  if (steps > 0) SyncToObjects();
}

void PhysicsWorld::SyncFromObjects() {
  Impl& m = *impl_;
  for (auto& ep : m.bodies) {
    Entry& e = *ep;
    const bool wanted = e.body->Enabled() && e.object->ActiveInHierarchy();
    if (wanted != e.inWorld) {
      if (wanted) {
        m.world->addRigidBody(e.rb.get());
        e.inWorld = true;
      } else {
        if (e.vehicle && e.vehicle->actionInWorld) {
          m.world->removeAction(e.vehicle->vehicle.get());
          e.vehicle->actionInWorld = false;
        }
        m.world->removeRigidBody(e.rb.get());
        e.inWorld = false;
      }
      if (e.vehicle && e.vehicle->vehicle) {
        const bool act = e.inWorld && !e.body->kinematic_;
        if (act && !e.vehicle->actionInWorld) m.world->addAction(e.vehicle->vehicle.get());
        e.vehicle->actionInWorld = act;
      }
    }
    if (!e.inWorld) continue;
    const Vec3 p = e.object->Position();
    const Quat q = e.object->Rotation();
    if (p == e.lastPos && q == e.lastRot) continue;
    // Moved by game code (a respawn, a grid placement): the body goes there and starts at rest.
    btRigidBody& b = *e.rb;
    const btTransform t = BodyTransform(p, q, e.com);
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    b.updateInertiaTensor();
    ZeroMotion(b);
    m.world->updateSingleAabb(&b);
    if (!b.isStaticOrKinematicObject()) b.activate(true);
    if (e.vehicle && e.vehicle->vehicle) {
      e.vehicle->raycaster->Forget();
      e.vehicle->vehicle->resetSuspension();
      for (int i = 0; i < e.vehicle->vehicle->getNumWheels(); ++i)
        e.vehicle->vehicle->getWheelInfo(i).m_deltaRotation = 0;
    }
    e.lastPos = p;
    e.lastRot = q;
  }
}

void PhysicsWorld::SyncToObjects() {
  Impl& m = *impl_;
  for (auto& ep : m.bodies) {
    Entry& e = *ep;
    if (!e.inWorld || e.body->kinematic_ || !e.rb->isActive()) continue;
    const btTransform& t = e.rb->getWorldTransform();
    const Quat q = ToGlm(t.getRotation());
    e.object->SetRotation(q);
    e.object->SetPosition(ToGlm(t.getOrigin()) - q * e.com);
    // Read back what the object holds (it normalises and may convert to a parent's axes).
    e.lastPos = e.object->Position();
    e.lastRot = e.object->Rotation();
  }
  // Wheels turn and blobs follow the ground only where a window shows them.
  if (!scene_->GetEngine().Drawn()) return;
  for (auto& v : m.vehicles)
    if (v->vehicle && v->chassis->inWorld) v->controller->AfterSteps(*v);
}

// --- bodies

void PhysicsWorld::AddBody(RigidBody& rb) {
  if (rb.impl_->entry) return;
  Impl& m = *impl_;
  SceneObject& obj = rb.Owner();
  auto ep = std::make_unique<Entry>();
  Entry& e = *ep;
  e.body = &rb;
  e.object = &obj;

  std::optional<VehicleBuild> car;
  if (auto* controller = obj.GetComponent<VehicleController>()) car = controller->Build();
  if (car) {
    rb.mass_ = car->mass;
    rb.centerOfMass = car->centerOfMass;
  }
  e.mass = std::max(rb.mass_, 0.001f);
  e.com = rb.centerOfMass;

  // The compound: every collider placed relative to the centre of mass.
  std::vector<Collider*> colliders;
  GatherColliders(obj, true, colliders);
  e.compound = std::make_unique<btCompoundShape>(colliders.size() > 8);
  const Vec3 origin = obj.Position();
  const Quat invRot = glm::inverse(obj.Rotation());
  for (Collider* c : colliders) {
    SceneObject& co = c->Owner();
    ColliderShape cs;
    if (!c->BuildShape(cs, WorldScale(co), true)) continue;
    const Vec3 rel = invRot * (co.TransformPoint(c->LocalCenter()) - origin);
    const Quat relRot = invRot * co.Rotation();
    e.compound->addChildShape(btTransform(ToBt(relRot), ToBt(rel - e.com)), cs.shape.get());
    e.shapes.push_back(std::move(cs));
  }
  if (e.compound->getNumChildShapes() == 0) {
    Vec3 half = car ? car->chassisHalfExtents : Vec3(0.5f);
    Vec3 center = car ? car->chassisCenter : Vec3(0.0f);
    if (car) {
      // The box starts a little above the underside: it does not rub the road on every bump and
      // pitch (the wheels carry the car; the box is for walls, other cars and landing on the roof).
      const float gap = std::min(kUnderbodyGap, half.y);
      half.y -= 0.5f * gap;
      center.y += 0.5f * gap;
    }
    ColliderShape cs;
    cs.shape = std::make_unique<btBoxShape>(ToBt(half));
    btTransform local;
    local.setIdentity();
    local.setOrigin(ToBt(center - e.com));
    e.compound->addChildShape(local, cs.shape.get());
    e.shapes.push_back(std::move(cs));
  }
  e.compound->calculateLocalInertia(e.mass, e.inertia);

  btRigidBody::btRigidBodyConstructionInfo ci(e.mass, nullptr, e.compound.get(), e.inertia);
  ci.m_friction = rb.friction;
  ci.m_restitution = 0.0f;
  ci.m_linearDamping = rb.linearDamping;
  ci.m_angularDamping = rb.angularDamping;
  ci.m_startWorldTransform = BodyTransform(origin, obj.Rotation(), e.com);
  e.rb = std::make_unique<btRigidBody>(ci);
  e.rb->setUserPointer(&e);
  if (car) {
    // Fast cars against thin barriers: sweep the chassis when it moves far in one step.
    const Vec3& h = car->chassisHalfExtents;
    const float minHalf = std::min({h.x, h.y, h.z});
    e.rb->setCcdMotionThreshold(0.5f * minHalf);
    e.rb->setCcdSweptSphereRadius(0.4f * minHalf);
  }
  e.lastPos = origin;
  e.lastRot = obj.Rotation();

  rb.impl_->world = this;
  rb.impl_->entry = &e;
  rb.impl_->body = e.rb.get();
  m.bodies.push_back(std::move(ep));

  ApplyKinematic(rb);
  if (!rb.kinematic_) {
    e.rb->setLinearVelocity(ToBt(rb.impl_->velocity));
    e.rb->setAngularVelocity(ToBt(rb.impl_->angularVelocity));
    e.rb->applyCentralForce(ToBt(rb.impl_->force));
  }
  rb.impl_->velocity = rb.impl_->angularVelocity = rb.impl_->force = Vec3(0.0f);
  if (obj.ActiveInHierarchy() && rb.Enabled()) {
    m.world->addRigidBody(e.rb.get());
    e.inWorld = true;
  }
  m.pendingVehicles = true;
  AttachPendingVehicles();
}

void PhysicsWorld::ApplyKinematic(RigidBody& rb) {
  Entry* ep = rb.impl_->entry;
  if (!ep) return;
  Entry& e = *ep;
  Impl& m = *impl_;
  btRigidBody& b = *e.rb;
  const bool wasIn = e.inWorld;
  // Out and back in, so the broadphase files the body under its new kind.
  if (e.vehicle && e.vehicle->actionInWorld) {
    m.world->removeAction(e.vehicle->vehicle.get());
    e.vehicle->actionInWorld = false;
  }
  if (wasIn) m.world->removeRigidBody(&b);
  if (rb.kinematic_) {
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(e.mass, e.inertia);
    b.updateInertiaTensor();
    b.forceActivationState(e.vehicle || e.object->GetComponent<VehicleController>() ? DISABLE_DEACTIVATION
                                                                                    : ACTIVE_TAG);
    b.setDeactivationTime(0);
  }
  ZeroMotion(b);
  b.clearForces();
  b.setInterpolationWorldTransform(b.getWorldTransform());
  if (wasIn) m.world->addRigidBody(&b);
  if (e.vehicle && e.vehicle->vehicle && e.inWorld && !rb.kinematic_) {
    m.world->addAction(e.vehicle->vehicle.get());
    e.vehicle->actionInWorld = true;
  }
}

void PhysicsWorld::ApplyMass(RigidBody& rb) {
  Entry* e = rb.impl_->entry;
  if (!e) return;
  e->mass = std::max(rb.mass_, 0.001f);
  e->compound->calculateLocalInertia(e->mass, e->inertia);
  if (!rb.kinematic_) {
    e->rb->setMassProps(e->mass, e->inertia);
    e->rb->updateInertiaTensor();
    if (e->inWorld) e->rb->setGravity(impl_->world->getGravity());
  }
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
  Impl& m = *impl_;
  Entry* ep = rb.impl_->entry;
  if (!ep) return;
  if (Vehicle* v = ep->vehicle) {
    if (v->actionInWorld) m.world->removeAction(v->vehicle.get());
    v->actionInWorld = false;
    v->vehicle.reset();
    v->raycaster.reset();
    v->chassis = nullptr;
    v->controller->Attach(nullptr);
    m.pendingVehicles = true;  // a new body on the object would take the controller again
  }
  if (ep->inWorld) m.world->removeRigidBody(ep->rb.get());
  *rb.impl_ = RigidBody::Impl{};
  std::erase_if(m.bodies, [&](const std::unique_ptr<Entry>& x) { return x.get() == ep; });
}

// --- static colliders

void PhysicsWorld::AddStatic(Collider& c) {
  if (c.registered_) return;
  Impl& m = *impl_;
  SceneObject& o = c.Owner();
  auto ep = std::make_unique<Entry>();
  Entry& e = *ep;
  e.collider = &c;
  e.object = &o;
  ColliderShape cs;
  if (!c.BuildShape(cs, WorldScale(o), false)) return;
  btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, cs.shape.get());
  ci.m_friction = c.friction;
  ci.m_restitution = c.restitution;
  ci.m_startWorldTransform = btTransform(ToBt(o.Rotation()), ToBt(o.TransformPoint(c.LocalCenter())));
  e.rb = std::make_unique<btRigidBody>(ci);
  e.rb->setUserPointer(&e);
  if (cs.wall || cs.ground) {
    e.rb->setCollisionFlags(e.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    e.rb->setUserIndex(cs.wall ? kWallUserIndex : kGroundUserIndex);
  }
  // Scenery sleeps, so its bounds are not worked out again on every step; made once here, with the
  // same contact margin as a moving body's.
  e.rb->setActivationState(ISLAND_SLEEPING);
  e.shapes.push_back(std::move(cs));
  m.world->addRigidBody(e.rb.get());
  m.world->updateSingleAabb(e.rb.get());
  e.inWorld = true;
  c.registered_ = true;
  m.statics.push_back(std::move(ep));
}

void PhysicsWorld::RemoveStatic(Collider& c) {
  Impl& m = *impl_;
  auto it =
      std::find_if(m.statics.begin(), m.statics.end(), [&](const auto& e) { return e->collider == &c; });
  if (it == m.statics.end()) return;
  if ((*it)->inWorld) m.world->removeRigidBody((*it)->rb.get());
  for (auto& v : m.vehicles)
    if (v->raycaster) v->raycaster->Forget();
  c.registered_ = false;
  m.statics.erase(it);
}

// --- vehicles

void PhysicsWorld::AddVehicle(VehicleController& controller, SceneObject& car) {
  for (auto& v : impl_->vehicles)
    if (v->controller == &controller) return;
  auto v = std::make_unique<Vehicle>();
  v->controller = &controller;
  v->car = &car;
  impl_->vehicles.push_back(std::move(v));
  impl_->pendingVehicles = true;
  AttachPendingVehicles();
}

void PhysicsWorld::RemoveVehicle(VehicleController& controller) {
  Impl& m = *impl_;
  auto it = std::find_if(m.vehicles.begin(), m.vehicles.end(),
                         [&](const auto& v) { return v->controller == &controller; });
  if (it == m.vehicles.end()) return;
  Vehicle& v = **it;
  if (v.actionInWorld) m.world->removeAction(v.vehicle.get());
  if (v.chassis) {
    v.chassis->vehicle = nullptr;
    // A plain body again: it may sleep.
    if (!v.chassis->body->kinematic_) v.chassis->rb->forceActivationState(ACTIVE_TAG);
  }
  controller.Attach(nullptr);
  m.vehicles.erase(it);
}

void PhysicsWorld::AttachPendingVehicles() {
  Impl& m = *impl_;
  m.pendingVehicles = false;
  for (auto& vp : m.vehicles) {
    Vehicle& v = *vp;
    if (v.vehicle) continue;
    RigidBody* rb = v.car->GetComponent<RigidBody>();
    if (!rb || !rb->impl_->entry || rb->impl_->entry->vehicle) {
      m.pendingVehicles = true;
      continue;
    }
    Entry& e = *rb->impl_->entry;
    v.build = v.controller->Build();
    const VehicleBuild& t = v.build;
    btRigidBody* chassis = e.rb.get();
    v.raycaster = std::make_unique<ChassisRaycaster>(m.world.get(), chassis);
    btRaycastVehicle::btVehicleTuning bt;
    const float k = std::max(t.suspensionStiffness, 1.0f);
    bt.m_suspensionStiffness = k;
    // Bullet's dampers work per kg like the springs: critical damping of the car on four wheels is sqrt(k).
    bt.m_suspensionCompression = 0.8f * t.suspensionDamping * std::sqrt(k);
    bt.m_suspensionDamping = 1.2f * t.suspensionDamping * std::sqrt(k);
    bt.m_maxSuspensionTravelCm = t.suspensionTravel * 100.0f;
    bt.m_frictionSlip = t.grip;
    bt.m_maxSuspensionForce = e.mass * kGravity * 1.5f;
    v.vehicle = std::make_unique<btRaycastVehicle>(bt, chassis, v.raycaster.get());
    v.vehicle->setCoordinateSystem(0, 1, 2);
    // Bullet's wheel forward is up x axle: an axle along -X rolls the car along +Z.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
      const Vec3 mount = t.wheelMounts[i] - e.com;
      btWheelInfo& w =
          v.vehicle->addWheel(ToBt(mount), down, axle, t.suspensionRestLength, t.wheelRadius, bt, i < 2);
      w.m_rollInfluence = t.rollInfluence;
    }
    v.vehicle->resetSuspension();
    v.chassis = &e;
    e.vehicle = &v;
    if (!rb->kinematic_) chassis->forceActivationState(DISABLE_DEACTIVATION);
    if (e.inWorld && !rb->kinematic_) {
      m.world->addAction(v.vehicle.get());
      v.actionInWorld = true;
    }
    v.controller->Attach(&v);
  }
}

// --- queries

namespace {
struct IgnoringRayCallback : btCollisionWorld::ClosestRayResultCallback {
  IgnoringRayCallback(const btVector3& f, const btVector3& t, const btCollisionObject* ignore)
      : ClosestRayResultCallback(f, t), ignore(ignore) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (ignore && proxy->m_clientObject == ignore) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* ignore;
};
}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           const RigidBody* ignore) const {
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
  const Vec3 end = origin + direction / len * maxDistance;
  const btVector3 from = ToBt(origin), to = ToBt(end);
  IgnoringRayCallback cb(from, to, ignore ? ignore->impl_->body : nullptr);
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->point = ToGlm(cb.m_hitPointWorld);
    hit->normal = ToGlm(cb.m_hitNormalWorld.normalized());
    hit->distance = cb.m_closestHitFraction * maxDistance;
    const auto* e = static_cast<const Entry*>(cb.m_collisionObject->getUserPointer());
    hit->object = e ? e->object : nullptr;
  }
  return true;
}

std::optional<float> PhysicsWorld::GroundHeight(float x, float z, float top) const {
  RaycastHit hit;
  if (!Raycast(Vec3(x, top, z), Vec3(0.0f, -1.0f, 0.0f), top + 10000.0f, &hit)) return std::nullopt;
  return hit.point.y;
}

}  // namespace gr
