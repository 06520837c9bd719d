// PhysicsWorld and RigidBody: fixed stepping on game time, kinematic bodies, teleports, forces,
// colliders, queries and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/heightfield_collider.hpp"
#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

// Bit-for-bit equality of transforms.
bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

SceneObject* FallingBox(VehicleWorld& w, const Vec3& at, float mass = 10.0f) {
  SceneObject* o = w.GetScene().CreateObject("Box");
  o->SetPosition(at);
  o->AddComponent<RigidBody>(mass);
  o->AddComponent<BoxCollider>(Vec3(0.5f));
  return o;
}

TEST(PhysicsWorld, StepsAtSixtyHertzOnGameTime) {
  VehicleWorld w;
  SceneObject* box = FallingBox(w, Vec3(0, 100, 0));
  w.Run(60);
  PhysicsWorld& p = w.Physics();
  EXPECT_EQ(p.StepCount(), 60);
  // One second of free fall from rest (Bullet integrates velocity first: a little more than g/2).
  EXPECT_NEAR(box->Position().y, 100.0f - 0.5f * 9.81f, 0.1f);

  // A very long frame counts as the longest the engine takes, every step of it, and leaves no
  // backlog for the next frame.
  w.GetEngine().Frame(10.0);
  EXPECT_EQ(p.StepCount(), 120);
  w.Run(1);
  EXPECT_EQ(p.StepCount(), 121);
  // Half-length frames step every other frame; double speed takes two steps a frame.
  const int64_t before = p.StepCount();
  for (int i = 0; i < 10; ++i) w.GetEngine().Frame(1.0 / 120.0);
  EXPECT_EQ(p.StepCount(), before + 5);
  w.GetEngine().SetTimeScale(2.0f);
  w.Run(3);
  EXPECT_EQ(p.StepCount(), before + 11);
}

TEST(PhysicsWorld, NothingMovesAtTimeScaleZero) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car");
  SceneObject* box = FallingBox(w, Vec3(20, 30, 0));
  w.Run(120);
  ASSERT_GT(car.drive->ForwardSpeed(), 5.0f);
  const Vec3 carPos = car.object->Position(), boxPos = box->Position();
  const Quat carRot = car.object->Rotation();
  const int64_t steps = w.Physics().StepCount();
  w.GetEngine().SetTimeScale(0.0f);
  car.body->AddRelativeForce(Vec3(0, 0, 50000));
  w.Run(200);
  EXPECT_EQ(w.Physics().StepCount(), steps);
  EXPECT_TRUE(SameBits(car.object->Position(), carPos));
  EXPECT_TRUE(SameBits(car.object->Rotation(), carRot));
  EXPECT_TRUE(SameBits(box->Position(), boxPos));
  // Resumed, everything carries on (the force waited for the next step).
  w.GetEngine().SetTimeScale(1.0f);
  w.Run(1);
  EXPECT_FALSE(SameBits(car.object->Position(), carPos));
}

TEST(PhysicsWorld, KinematicCarStandsStillThenDrivesCleanly) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car");
  w.Run(90);
  ASSERT_GT(car.drive->ForwardSpeed(), 3.0f);
  car.body->SetKinematic(true);  // the countdown holds the grid
  EXPECT_EQ(car.body->Velocity(), Vec3(0.0f));
  const Vec3 held = car.object->Position();
  const Quat heldRot = car.object->Rotation();
  car.body->AddRelativeForce(Vec3(0, 0, -600000));
  car.body->AddForce(Vec3(0, 1e6f, 0));
  w.Run(120);  // gravity, a force and the AI's throttle all the while
  EXPECT_TRUE(SameBits(car.object->Position(), held));
  EXPECT_TRUE(SameBits(car.object->Rotation(), heldRot));
  EXPECT_EQ(car.body->Velocity(), Vec3(0.0f));

  // Placed by hand while kinematic, it stays where it was put.
  car.object->SetPosition(held + Vec3(0, 0.5f, 2));
  w.Run(30);
  EXPECT_EQ(car.object->Position(), held + Vec3(0, 0.5f, 2));

  // Released: it starts from rest (no fling from the hold, no stored force) and drives on.
  car.body->SetKinematic(false);
  w.Run(1);
  EXPECT_LT(glm::length(car.body->Velocity()), 1.0f);
  EXPECT_LT(car.object->Position().y, held.y + 0.6f);
  w.Run(180);
  EXPECT_GT(car.drive->ForwardSpeed(), 5.0f);
  EXPECT_GT(car.object->Up().y, 0.95f);
}

TEST(PhysicsWorld, MovingTheObjectTeleportsTheBodyAtRest) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car");
  w.Run(4 * 60);
  ASSERT_GT(car.drive->ForwardSpeed(), 10.0f);
  // A respawn: kinematic, moved and turned, dynamic again, all in one frame.
  const Vec3 spot(300, 2, 300);
  const Quat facing = AngleAxis(-90, kWorldUp);
  car.ai->SetEnabled(false);
  car.body->SetKinematic(true);
  car.object->SetPosition(spot);
  car.object->SetRotation(facing);
  car.body->SetKinematic(false);
  w.Run(1);
  EXPECT_LT(glm::length(car.object->Position() - spot), 0.1f);
  EXPECT_GT(glm::dot(car.object->Forward(), Vec3(-1, 0, 0)), 0.999f);
  EXPECT_LT(glm::length(car.body->Velocity()), 0.5f) << "a teleport leaves the body at rest";
  // The same without the kinematic switch: moving the object alone is enough.
  w.Run(60);
  car.object->SetPosition(Vec3(-300, 1, 0));
  w.Run(1);
  EXPECT_LT(glm::length(car.object->Position() - Vec3(-300, 1, 0)), 0.1f);
  // And it lands on its wheels.
  w.Run(120);
  EXPECT_NEAR(car.object->Position().y, 0.0f, 0.1f);
  EXPECT_GT(car.object->Up().y, 0.99f);
}

TEST(PhysicsWorld, RelativeForceActsAlongTheBodyAxesForOneStep) {
  VehicleWorld w;
  w.Physics().SetGravity(Vec3(0.0f));
  SceneObject* box = FallingBox(w, Vec3(0, 10, 0), 2.0f);
  box->SetRotation(AngleAxis(90, kWorldUp));  // its forward is +X
  w.Run(1);
  auto* rb = box->GetComponent<RigidBody>();
  rb->AddRelativeForce(Vec3(0, 0, 120));
  w.Run(1);
  const float expected = 120.0f / 2.0f / 60.0f;
  EXPECT_NEAR(rb->Velocity().x, expected, 1e-4f);
  EXPECT_NEAR(rb->Velocity().z, 0.0f, 1e-5f);
  w.Run(10);
  EXPECT_NEAR(rb->Velocity().x, expected, 1e-4f) << "cleared after the step";
}

TEST(PhysicsWorld, CompoundAndStaticColliders) {
  VehicleWorld w;
  // A heightfield ramp: 0 at x = 0 up to 10 at x = 20, over z 0..20.
  std::vector<float> heights;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) heights.push_back(5.0f * static_cast<float>(c));
  SceneObject* hill = w.GetScene().CreateObject("Hill");
  hill->AddComponent<HeightfieldCollider>(3, 3, 10.0f, heights);
  // A static box wall, scaled by its object.
  SceneObject* wall = w.GetScene().CreateObject("Wall");
  wall->SetPosition(Vec3(50, 0, 0));
  wall->SetLocalScale(Vec3(2.0f));
  wall->AddComponent<BoxCollider>(Vec3(1, 1, 1));
  // A dynamic body of two boxes, one on a child.
  SceneObject* dumbbell = w.GetScene().CreateObject("Dumbbell");
  dumbbell->SetPosition(Vec3(50, 20, 0));
  dumbbell->AddComponent<RigidBody>(5.0f);
  dumbbell->AddComponent<BoxCollider>(Vec3(0.5f), Vec3(-2, 0, 0));
  SceneObject* end = w.GetScene().CreateObject("End", dumbbell);
  end->SetLocalPosition(Vec3(2, 0, 0));
  end->AddComponent<BoxCollider>(Vec3(0.5f));
  w.Run(1);

  PhysicsWorld& p = w.Physics();
  EXPECT_EQ(p.BodyCount(), 3);
  auto h = p.GroundHeight(10.0f, 10.0f);
  ASSERT_TRUE(h.has_value());
  EXPECT_NEAR(*h, 5.0f, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(p.Raycast(Vec3(40, 1, 0), Vec3(1, 0, 0), 100.0f, &hit));
  EXPECT_EQ(hit.object, wall);
  EXPECT_NEAR(hit.point.x, 48.0f, 0.05f) << "the wall's box is scaled by its object";
  EXPECT_NEAR(hit.distance, 8.0f, 0.05f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(p.Raycast(Vec3(40, 1, 0), Vec3(-1, 0, 0), 10.0f));
  EXPECT_FALSE(p.Raycast(Vec3(40, 1, 0), Vec3(0.0f), 10.0f)) << "no direction, no hit";

  // The dumbbell falls onto the wall and rests across it on its two ends... or at least lands on it.
  w.Run(4 * 60);
  EXPECT_GT(dumbbell->Position().y, 2.0f);
  EXPECT_LT(dumbbell->Position().y, 4.0f);
  ASSERT_TRUE(p.Raycast(Vec3(52, 30, 0), Vec3(0, -1, 0), 50.0f, &hit));
  EXPECT_EQ(hit.object, dumbbell) << "a hit on a body's part reports the body's object";
  EXPECT_NEAR(hit.point.x, 52.0f, 0.01f);
  auto* rb = dumbbell->GetComponent<RigidBody>();
  ASSERT_TRUE(p.Raycast(Vec3(52, 30, 0), Vec3(0, -1, 0), 50.0f, &hit, rb));
  EXPECT_EQ(hit.object, wall) << "ignoring the body, the ray goes on to the wall";

  // Removing things takes them out of the world.
  wall->Destroy();
  dumbbell->Destroy();
  w.Run(1);
  EXPECT_EQ(p.BodyCount(), 1);
}

TEST(PhysicsWorld, InactiveOrRemovedPartsLeaveTheWorld) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car");
  w.Run(60);
  EXPECT_EQ(w.Physics().BodyCount(), 2);
  car.object->SetActive(false);
  w.Run(10);
  EXPECT_EQ(w.Physics().BodyCount(), 1);
  car.object->SetActive(true);
  w.Run(60);
  EXPECT_EQ(w.Physics().BodyCount(), 2);
  EXPECT_GT(car.drive->ForwardSpeed(), 1.0f) << "the drive works again";
  // Without its body the drive reads 0 and stays harmless; a new body takes it on again.
  car.object->RemoveComponent<RigidBody>();
  w.Run(2);
  EXPECT_EQ(car.drive->CurrentSpeed(), 0.0f);
  EXPECT_FALSE(car.drive->Attached());
  car.object->AddComponent<RigidBody>();
  w.Run(2);
  EXPECT_TRUE(car.drive->Attached());
  EXPECT_FLOAT_EQ(car.object->GetComponent<RigidBody>()->Mass(), car.drive->tuning.mass);
  car.object->RemoveComponent<VehicleDrive>();
  w.Run(30);
  EXPECT_EQ(w.Physics().BodyCount(), 2);
}

TEST(PhysicsWorld, WheelsFollowTheGroundAcrossTrianglesMeshesAndObstacles) {
  VehicleWorld w;
  // Two ground pieces of 2 m triangles with a gentle wave, end to end, and a plank lying across.
  auto height = [](float x, float z) { return 0.25f * std::sin(z * 0.15f) + 0.05f * std::sin(x * 0.7f); };
  for (int piece = 0; piece < 2; ++piece) {
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    const int nx = 6, nz = 60;
    for (int j = 0; j <= nz; ++j)
      for (int i = 0; i <= nx; ++i) {
        const float x = -6.0f + 2.0f * static_cast<float>(i),
                    z = 120.0f * static_cast<float>(piece) + 2.0f * static_cast<float>(j);
        v.emplace_back(x, height(x, z), z);
      }
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        const uint32_t a = static_cast<uint32_t>(j * (nx + 1) + i), b = a + 1, c = a + nx + 1, d = c + 1;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    w.GetScene().CreateObject("Ground" + std::to_string(piece))->AddComponent<MeshCollider>(v, idx);
  }
  SceneObject* plank = w.GetScene().CreateObject("Plank");
  plank->SetPosition(Vec3(0, height(0, 150) + 0.1f, 150));
  plank->AddComponent<BoxCollider>(Vec3(4, 0.1f, 1.5f));
  auto car = w.AddCar("Car", Vec3(0, height(0, 4) + 0.1f, 4));
  struct Throttle : Component {
    void Update() override { Owner().GetComponent<VehicleDrive>()->Move(0, 1, 0, 0); }
  };
  car.object->AddComponent<Throttle>();
  float worst = 0.0f, lowestOnPlank = 1.0f;
  int onPlank = 0;
  for (int frame = 0; frame < 20 * 60 && car.object->Position().z < 220.0f; ++frame) {
    w.Run(1);
    for (int i = 0; i < 4; ++i) {
      if (!car.drive->WheelOnGround(i)) continue;
      const Vec3 p = car.drive->WheelPosition(i);
      if (std::fabs(p.z - 150.0f) < 1.3f) {  // over the plank (its ends are ramped off by the wheel's drop)
        lowestOnPlank = std::min(lowestOnPlank, p.y - car.drive->tuning.wheelRadius - height(p.x, p.z));
        ++onPlank;
        continue;
      }
      if (std::fabs(p.z - 150.0f) < 2.5f) continue;
      // The wheel's bottom is on the wave (the wheel is a ray: it touches straight below its centre).
      worst = std::max(worst, std::fabs(p.y - car.drive->tuning.wheelRadius - height(p.x, p.z)));
    }
  }
  EXPECT_GT(car.object->Position().z, 200.0f) << "crossed both pieces";
  EXPECT_LT(worst, 0.03f);
  EXPECT_GT(onPlank, 4);
  EXPECT_GT(lowestOnPlank, 0.12f) << "a wheel over the plank stands on it, from the first step on";
}

// A few seconds of two AI cars and a falling box, as bits.
std::vector<uint8_t> RunRace() {
  VehicleWorld w(7);
  w.AddGround();
  w.AddRoute();
  auto a = w.AddCarOnRoute("A", 0.0f, -2.0f);
  auto b = w.AddCarOnRoute("B", 6.0f, 2.0f);
  FallingBox(w, Vec3(0, 8, 40));
  w.Run(10 * 60);
  std::vector<uint8_t> out;
  for (SceneObject* o : {a.object, b.object}) {
    const Vec3 p = o->Position();
    const Quat q = o->Rotation();
    const auto* pb = reinterpret_cast<const uint8_t*>(&p);
    const auto* qb = reinterpret_cast<const uint8_t*>(&q);
    out.insert(out.end(), pb, pb + sizeof p);
    out.insert(out.end(), qb, qb + sizeof q);
  }
  return out;
}

TEST(PhysicsWorld, SameInputsGiveTheSameMotionBitForBit) {
  const auto first = RunRace();
  const auto second = RunRace();
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace gr
