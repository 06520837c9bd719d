/*
 * Finds the cars in the scene at intervals and turns their slip and pedals into particles, marks
 * and lamp colours. LateUpdate drives it: it rescans through FindCars when due, sets the brake
 * lamps of each active car, then has Wheels go over the four wheels. Wheels asks groundAt what
 * lies below a wheel and chooses between marks with smoke, dust or snow. The id a car gets in
 * FindCars keeps its mark trails apart from those of other cars.
 */
#include "effects/track_effects.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "platform/ground_marks.hpp"
#include "platform/mesh.hpp"
#include "platform/particle_system.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {
namespace {
// Below this slip a tyre grips; above it the road shows it.
constexpr float kSlideFrom = 0.3f;
// Cars spawn at the start and at respawn points; they are looked for this often (frames).
constexpr int64_t kScanEvery = 30;
}  // namespace

void TrackEffects::Start() {
  // Nothing is drawn headless: no cost, and the race is not even read.
  if (GetEngine().Headless()) SetEnabled(false);
}

// A linear congruential step: the state wraps modulo 2^32, and its top 24 bits divided by 2^24
// give a value from 0 up to but not including 1. The low bits are dropped because they repeat
// after short periods.
float TrackEffects::Random() {
  noise_ = noise_ * 1664525u + 1013904223u;
  return static_cast<float>(noise_ >> 8) / 16777216.0f;
}

// Drops cars that are gone, then adds the drives not yet known, so a car is set up once. Ids keep
// counting up and are not taken over from removed cars.
void TrackEffects::FindCars() {
  std::erase_if(cars_, [](const Car& c) { return !c.object.Get() || !c.drive.Get(); });
  std::vector<VehicleDrive*> drives;
  for (SceneObject* root : GetScene().Roots()) root->GetComponentsInChildren(drives);
  for (VehicleDrive* d : drives) {
    const bool known =
        std::any_of(cars_.begin(), cars_.end(), [&](const Car& c) { return c.drive.Get() == d; });
    if (known) continue;
    Car car;
    car.object = &d->Owner();
    car.drive = d;
    car.id = nextId_++;
    // The tail lamps get a material of this car's own, lit by its brakes alone.
    std::vector<MeshRenderer*> renderers;
    d->Owner().GetComponentsInChildren(renderers);
    MaterialPtr own;
    for (MeshRenderer* r : renderers) {
      std::vector<MaterialPtr> mats = r->GetMaterials();
      bool changed = false;
      for (MaterialPtr& m : mats)
        if (m && m->name == tailLampMaterial) {
          // The first match makes the copy and later ones share it, so one colour change lights
          // all these lamps of the car.
          if (!own) {
            own = std::make_shared<Material>(*m);
            car.lamps.push_back(own);
          }
          m = own;
          changed = true;
        }
      // mats is a local list, so the swap reaches the renderer only by setting it again.
      if (changed) r->SetMaterials(std::move(mats));
    }
    cars_.push_back(std::move(car));
  }
}

void TrackEffects::LateUpdate() {
  const GameTime& t = Time();
  // nextScan_ starts at 0, so the first call scans; scanning before the loop lets a new car be
  // handled in the same frame.
  if (t.frameCount >= nextScan_) {
    FindCars();
    nextScan_ = t.frameCount + kScanEvery;
  }
  const float dt = t.deltaTime;
  for (Car& car : cars_) {
    VehicleDrive* drive = car.drive.Get();
    SceneObject* o = car.object.Get();
    // A car can go away between two scans, so the references are tested here each frame; Wheels
    // relies on it and dereferences them unchecked.
    if (!drive || !o || !o->ActiveInHierarchy()) continue;
    // Brake lamps: the footbrake (or a negative throttle, which counts as one) while rolling on.
    const float pedal = std::max({-drive->Footbrake(), -drive->Accel(), 0.0f});
    // Asks for forward motion, so a negative throttle at rest or in reverse leaves the lamps dark.
    const bool braking = pedal > 0.1f && drive->ForwardSpeed() > 0.5f;
    for (const MaterialPtr& m : car.lamps) m->mainColor = braking ? lampOn : lampOff;
    if (dt > 0.0f) Wheels(car, dt);
  }
}

void TrackEffects::Wheels(Car& car, float dt) {
  VehicleDrive& drive = *car.drive.Get();
  SceneObject& o = *car.object.Get();
  const auto* body = o.GetComponent<RigidBody>();
  const Vec3 velocity = body ? body->Velocity() : Vec3(0.0f);
  const float speed = glm::length(velocity);
  const Vec3 up = o.Up(), right = o.Right();
  ParticleSystem* smokeSystem = smoke.Get();
  ParticleSystem* dustSystem = dust.Get();
  ParticleSystem* spraySystem = spray.Get();
  GroundMarks* markSystem = marks.Get();
  for (int i = 0; i < 4; ++i) {
    // Four trail numbers per car: the car with id 2 uses 8 to 11.
    const uint32_t trail = car.id * 4u + static_cast<uint32_t>(i);
    if (!drive.WheelOnGround(i)) {
      if (markSystem) markSystem->Break(trail);
      continue;
    }
    // Steps down by the radius along the car's own up axis, so the point follows the car's tilt.
    const Vec3 contact = drive.WheelPosition(i) - up * drive.tuning.wheelRadius;
    const GroundUnder ground = groundAt ? groundAt(contact) : GroundUnder{};
    const float slip = drive.WheelSkid(i);
    if (ground.kind == GroundUnder::Kind::Road) {
      const bool sliding = slip > kSlideFrom && speed > 2.5f;
      if (!sliding) {
        if (markSystem) markSystem->Break(trail);
        continue;
      }
      // A slip of 0.525 gives 0.225 / 0.45 = 0.5; from 0.75 on it is full strength, and the floor
      // of 0.15 keeps a slide just past the threshold from fading to nothing.
      const float strength = std::clamp((slip - kSlideFrom) / 0.45f, 0.15f, 1.0f);
      if (markSystem) markSystem->Extend(trail, contact, right, 0.1f, strength);
      // Smoke in proportion to how hard the tyre slides and how fast.
      if (smokeSystem && Random() < strength * std::min(speed / 12.0f, 1.0f) * 40.0f * dt) {
        // The chance of getting here grows with dt, so the rate hardly depends on the frame rate:
        // at full strength and 12 units per second it is 40 * dt, about 0.67 at 60 frames per
        // second.
        ParticleSystem::Particle p;
        p.position = contact + up * 0.2f + right * ((Random() - 0.5f) * 0.3f);
        p.velocity =
            velocity * 0.15f + Vec3((Random() - 0.5f) * 1.2f, 0.5f + Random(), (Random() - 0.5f) * 1.2f);
        p.size = 0.25f;
        p.growth = 1.1f + Random() * 0.6f;
        p.life = 1.4f + Random() * 0.8f;
        p.color = {0.86f, 0.86f, 0.86f, 0.32f * (0.5f + 0.5f * strength)};
        smokeSystem->Emit(p);
      }
      continue;
    }
    if (markSystem) markSystem->Break(trail);
    // Loose ground: the faster the car (and the more the wheel spins or slides), the more it throws.
    if (speed < 2.0f) continue;
    // At 9 units per second and a slip of 0.5 this is 0.5 + 0.3 = 0.8.
    const float amount = std::min(1.0f, speed / 18.0f + slip * 0.6f);
    const bool snow = ground.kind == GroundUnder::Kind::Snow;
    ParticleSystem* target = snow ? spraySystem : dustSystem;
    // At full amount this averages 30 snow or 22 dust particles per second for a wheel, with at
    // most one per frame.
    if (!target || Random() >= amount * (snow ? 30.0f : 22.0f) * dt) continue;
    ParticleSystem::Particle p;
    p.position = contact + up * 0.15f;
    // At 10 units per second snow gets 1.8 backwards against the 5 forwards added below, so it
    // moves slower than the car and trails behind.
    const Vec3 back = -glm::normalize(velocity + Vec3(1e-4f)) * (speed * (snow ? 0.18f : 0.08f));
    p.velocity =
        velocity * 0.5f + back +
        Vec3((Random() - 0.5f) * 1.5f, (snow ? 2.2f : 0.8f) + Random() * 1.2f, (Random() - 0.5f) * 1.5f);
    if (snow) {
      p.size = 0.14f + Random() * 0.1f;
      p.growth = 0.35f;
      p.life = 0.9f + Random() * 0.5f;
      p.color = {0.95f, 0.97f, 1.0f, 0.75f};
    } else {
      p.size = 0.35f + Random() * 0.2f;
      p.growth = 1.6f + Random();
      p.life = 2.0f + Random() * 1.2f;
      p.color = ground.dust;
      // The ground gives only the tint; its alpha is replaced by one that follows the amount
      // thrown.
      p.color.w = 0.38f * amount;
    }
    target->Emit(p);
  }
}

}  // namespace gr
