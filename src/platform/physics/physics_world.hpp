// PhysicsWorld: the scene's dynamics world (Bullet), stepped at a fixed 60 Hz on game time.
//
// `scene.System<PhysicsWorld>()` makes it on first use; rigid bodies, colliders and vehicles
// register with it when they start. It owns every Bullet object of the scene and releases them
// before the world itself.
//
// Each frame, after the per-frame calls:
//   1. the scaled frame time is added to an accumulator and every whole 1/60 s step is taken from
//      it: the engine never hands on a frame longer than kLongestFrameSeconds, so game time never
//      runs ahead of the physics (a window on real time cuts its frames shorter still, see
//      Engine::Frame); at time scale 0 no step is taken and nothing moves;
//   2. before the steps, an object that game code moved (its transform differs from what physics
//      last wrote) teleports its body there; a teleported dynamic body loses its velocities, so a
//      respawned car starts at rest;
//   3. every vehicle's controller is told a frame begins (VehicleController::BeforeSteps), and
//      before every step it turns its inputs into wheel forces (FixedStep); forces added with
//      AddForce / AddRelativeForce act over the first step only and are then cleared;
//   4. after the steps every dynamic body writes its transform to its object (and wheel objects);
//   5. every vehicle's controller places what follows the wheels (AfterSteps).
// Nothing reads the wall clock or uses threads: the same inputs give the same motion bit for bit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/game_time.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace gr {

/// The world's pull, m/s²; grip and suspension figures elsewhere are multiples of it.
inline constexpr float kGravity = 9.81f;

class RigidBody;
class Collider;
class VehicleController;
class SceneObject;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  /// The object of the body that was hit (also for a collider on one of its children), or of the
  /// static collider.
  SceneObject* object = nullptr;
};

class PhysicsWorld final : public SceneSystem {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  /// Every step of the longest frame the engine hands on, and one for rounding. Only a caller
  /// that steps the world without the engine could hand on more; the rest is then dropped.
  static constexpr int kMaxStepsPerFrame = static_cast<int>(kLongestFrameSeconds / kFixedStep + 0.5) + 1;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Step(Scene& scene, const GameTime& time) override;

  Vec3 Gravity() const;
  void SetGravity(const Vec3& g);

  /// The nearest hit along the ray within maxDistance, skipping `ignore`'s body. False if none.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
               const RigidBody* ignore = nullptr) const;
  /// Height of the first surface below (x, top, z), if any.
  std::optional<float> GroundHeight(float x, float z, float top = 10000.0f) const;

  /// Fixed steps taken since the world was made.
  int64_t StepCount() const { return stepCount_; }
  /// Bodies and static colliders in the world right now.
  int BodyCount() const;

  /// A car's driving model on `car`, whose RigidBody carries it on raycast wheels (vehicle_body.hpp):
  /// the body is made as soon as the RigidBody's is, and the controller is called from then on.
  void AddVehicle(VehicleController& controller, SceneObject& car);
  void RemoveVehicle(VehicleController& controller);

  /// Opaque records of the world's bodies and vehicles.
  struct Entry;
  struct Vehicle;

 private:
  friend class RigidBody;
  friend class Collider;
  struct Impl;

  void AddBody(RigidBody& rb);
  void RemoveBody(RigidBody& rb);
  void ApplyKinematic(RigidBody& rb);
  void ApplyMass(RigidBody& rb);
  void AddStatic(Collider& c);
  void RemoveStatic(Collider& c);

  void AttachPendingVehicles();
  void SyncFromObjects();
  void SyncToObjects();

  std::unique_ptr<Impl> impl_;
  Scene* scene_;
  double accumulator_ = 0.0;
  int64_t stepCount_ = 0;
};

}  // namespace gr
