// Scenery a body slides along without catching on its joints: WallCollider's boxes, whose contacts
// act as their open face's plane (bodies pressed in come out on the open side, wheel rays pass
// them by), and ground meshes, whose contacts act as the plane of the triangle met.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/wall_collider.hpp"
#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

// A wall along +Z from z = 0 to `length`, its open face on x = 0 towards -X, in `pieces` boxes.
SceneObject* StraightWall(VehicleWorld& w, float length, int pieces) {
  std::vector<WallCollider::Box> boxes;
  const float piece = length / static_cast<float>(pieces);
  // Local +X is the open side: turned half round about Y, it faces -X.
  const Quat facing = AngleAxis(180.0f, kWorldUp);
  for (int i = 0; i < pieces; ++i)
    boxes.push_back(
        {{0.5f, 2.0f, piece * (static_cast<float>(i) + 0.5f)}, facing, {0.5f, 2.0f, piece * 0.5f}});
  SceneObject* o = w.GetScene().CreateObject("Wall");
  o->AddComponent<WallCollider>(std::move(boxes))->friction = 0.0f;
  return o;
}

// A frictionless body sliding along the wall at 20 m/s while pushed into it: how far it gets.
float SlideAlong(int pieces) {
  VehicleWorld w;
  SceneObject* ground = w.AddGround();
  ground->GetComponent<MeshCollider>()->friction = 0.0f;
  StraightWall(w, 120.0f, pieces);
  SceneObject* box = w.GetScene().CreateObject("Slider");
  // A car's chassis, its nose turned a little into the wall: a corner leads.
  box->SetPositionAndRotation({-1.0f, 0.6f, 3.0f}, AngleAxis(4.0f, kWorldUp));
  auto* body = box->AddComponent<RigidBody>(100.0f);
  body->friction = 0.0f;
  box->AddComponent<BoxCollider>(Vec3(0.8f, 0.5f, 2.1f));
  body->SetVelocity({0.0f, 0.0f, 20.0f});
  for (int frame = 0; frame < 240; ++frame) {
    body->AddForce({2000.0f, 0.0f, 0.0f});
    w.Run(1);
  }
  EXPECT_LT(box->Position().x, 0.0f) << "the box went into the wall";
  return box->Position().z;
}

TEST(WallCollider, ABodySlidesAcrossTheJointsAsAlongOneBox) {
  const float whole = SlideAlong(1);
  EXPECT_GT(whole, 75.0f);  // four seconds at 20 m/s, minus the start
  for (int pieces : {20, 120}) EXPECT_NEAR(SlideAlong(pieces), whole, 1.0f) << pieces << " pieces";
}

TEST(WallCollider, ACarOnTopGoesOffOnTheOpenSideAndItsWheelsNeverStandOnIt) {
  VehicleWorld w;
  w.AddGround();
  // A low, wide wall block whose open side faces +X.
  SceneObject* wall = w.GetScene().CreateObject("Block");
  wall->AddComponent<WallCollider>(
      std::vector<WallCollider::Box>{{{-3.0f, 0.4f, 0.0f}, Quat(1, 0, 0, 0), {3.0f, 0.4f, 6.0f}}});
  auto car = w.AddCar("Car", {-2.0f, 1.0f, 0.0f});
  for (int frame = 0; frame < 240; ++frame) {
    w.Run(1);
    if (car.object->Position().x < -1.0f) {
      for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(car.drive->WheelOnGround(i)) << "wheel " << i << " stands on the wall";
    }
  }
  EXPECT_GT(car.object->Position().x, 0.5f) << "the car stayed on the wall";
  EXPECT_NEAR(car.object->Position().y, 0.0f, 0.3f);
  int onGround = 0;
  for (int i = 0; i < 4; ++i) onGround += car.drive->WheelOnGround(i);
  EXPECT_EQ(onGround, 4);
}

// A frictionless chassis sliding at 20 m/s over flat ground of `cells` x `cells` triangle pairs,
// turned across the grid and its nose down a little, so that its corners lead over the creases:
// how far it gets.
float SlideOver(int cells) {
  VehicleWorld w;
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  const float size = 120.0f, cell = size / static_cast<float>(cells);
  for (int r = 0; r <= cells; ++r)
    for (int c = 0; c <= cells; ++c)
      vertices.push_back({static_cast<float>(c) * cell - 10.0f, 0.0f, static_cast<float>(r) * cell - 10.0f});
  for (int r = 0; r < cells; ++r)
    for (int c = 0; c < cells; ++c) {
      const uint32_t i = static_cast<uint32_t>(r * (cells + 1) + c), n = static_cast<uint32_t>(cells + 1);
      indices.insert(indices.end(), {i, i + n + 1, i + 1, i, i + n, i + n + 1});
    }
  SceneObject* floor = w.GetScene().CreateObject("Floor");
  auto* collider = floor->AddComponent<MeshCollider>(std::move(vertices), std::move(indices));
  collider->friction = 0.0f;
  collider->ground = true;
  SceneObject* box = w.GetScene().CreateObject("Slider");
  box->SetPositionAndRotation({0.0f, 0.56f, 0.0f}, AngleAxis(30.0f, kWorldUp) * AngleAxis(1.5f, kRight));
  auto* body = box->AddComponent<RigidBody>(100.0f);
  body->friction = 0.0f;
  box->AddComponent<BoxCollider>(Vec3(0.8f, 0.5f, 2.1f));
  body->SetVelocity({0.0f, 0.0f, 20.0f});
  w.Run(240);
  return box->Position().z;
}

TEST(GroundMesh, ABodySlidesOverTheCreasesAsOverOneTriangle) {
  const float whole = SlideOver(1);
  EXPECT_GT(whole, 75.0f);
  for (int cells : {20, 60}) EXPECT_NEAR(SlideOver(cells), whole, 1.0f) << cells << " cells";
}

}  // namespace
}  // namespace gr
