// FollowCamera: snaps behind its target, then eases round with it at any frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/follow_camera.hpp"
#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

struct Rig {
  VehicleWorld w;
  SceneObject* car;
  SceneObject* rig;
  FollowCamera* camera;
  Rig() {
    car = w.GetScene().CreateObject("Car");
    car->SetPosition(Vec3(10, 0, 20));
    rig = w.GetScene().CreateObject("CarCameraRig");
    camera = rig->AddComponent<FollowCamera>();
    camera->SetTarget(car);
  }
  // Yaw of the rig's offset from the car, degrees.
  float OffsetYaw() const {
    const Vec3 d = car->Position() - rig->Position();
    return glm::degrees(std::atan2(d.x, d.z));
  }
};

TEST(FollowCamera, SnapsBehindAndAboveThenFollowsTheTurn) {
  Rig r;
  r.w.Run(1);
  const FollowCamera& c = *r.camera;
  EXPECT_NEAR(glm::length(r.rig->Position() - Vec3(10, c.height, 20 - c.distance)), 0.0f, 1e-4f);
  const Vec3 look = glm::normalize(Vec3(10, c.lookHeight, 20) - r.rig->Position());
  EXPECT_GT(glm::dot(r.rig->Forward(), look), 0.9999f) << "looks at the car";

  // The car turns a quarter to the right: the rig swings round smoothly, not at once.
  r.car->SetRotation(AngleAxis(90, kWorldUp));
  r.w.Run(1);
  EXPECT_GT(r.OffsetYaw(), 1.0f);
  EXPECT_LT(r.OffsetYaw(), 20.0f);
  r.w.Run(3 * 60);
  EXPECT_NEAR(r.OffsetYaw(), 90.0f, 0.5f);
  EXPECT_NEAR(glm::length(Vec2(r.rig->Position().x - 10, r.rig->Position().z - 20)), c.distance, 1e-3f)
      << "the distance behind is kept exactly";

  // A new target far away: it snaps there.
  SceneObject* other = r.w.GetScene().CreateObject("Other");
  other->SetPosition(Vec3(-400, 5, 0));
  r.camera->SetTarget(other);
  r.w.Run(1);
  EXPECT_NEAR(glm::length(r.rig->Position() - Vec3(-400, 5 + c.height, -c.distance)), 0.0f, 1e-3f);
}

TEST(FollowCamera, SameMotionAtAnyFrameRateAndStillWhilePaused) {
  float yaw[2];
  for (int k = 0; k < 2; ++k) {
    Rig r;
    r.w.Run(1);
    r.car->SetRotation(AngleAxis(120, kWorldUp));
    const int frames = k == 0 ? 30 : 15;
    for (int i = 0; i < frames; ++i) r.w.GetEngine().Frame(0.5 / frames);
    yaw[k] = r.OffsetYaw();
    r.w.GetEngine().SetTimeScale(0.0f);
    r.car->SetRotation(AngleAxis(-60, kWorldUp));
    r.w.Run(30);
    EXPECT_NEAR(r.OffsetYaw(), yaw[k], 1e-3f) << "game time stands still";
  }
  EXPECT_NEAR(yaw[0], yaw[1], 0.01f);
  EXPECT_GT(yaw[0], 60.0f);
}

TEST(FollowCamera, NoTargetLeavesTheRigAlone) {
  Rig r;
  r.camera->SetTarget(nullptr);
  r.rig->SetPosition(Vec3(1, 2, 3));
  r.w.Run(5);
  EXPECT_EQ(r.rig->Position(), Vec3(1, 2, 3));
  r.camera->SetTarget(r.car);
  r.car->Destroy();
  r.w.Run(2);
  EXPECT_EQ(r.rig->Position(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace gr
