// EmergencyReverseMovement: stuck timing on the wall clock, the reverse phase and the push.
#include <gtest/gtest.h>

#include "cars/emergency_reverse_movement.hpp"
#include "platform/engine.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A car standing at the origin, moved only by hand; the component starts on frame 1.
class Recovery : public ::testing::Test {
 protected:
  void Build(bool withBody) {
    EngineOptions o;
    o.settingsPath = ":memory:";
    owned = std::make_unique<Engine>(o);
    Engine& engine = *owned;
    engine.RegisterScene("S", [this, withBody](Scene& s) {
      if (withBody) {
        SceneObject* ground = s.CreateObject("Ground");
        ground->SetPosition({0.0f, -1.0f, 0.0f});
        ground->AddComponent<BoxCollider>(Vec3(200.0f, 1.0f, 200.0f));
        car = s.CreateObject("Car");
        body = car->AddComponent<RigidBody>(1100.0f);
      } else {
        car = s.CreateObject("Car");
      }
      drive = car->AddComponent<VehicleDrive>();
      ai = car->AddComponent<AiDriver>();
      recovery = car->AddComponent<EmergencyReverseMovement>();
    });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    Frame();
    startedAt = engine.Clock().Now();
  }
  void Frame() { owned->Frame(1.0 / 60.0); }
  // Runs frames up to and including frame `n` of the engine's running count.
  void RunToFrame(int64_t n) {
    while (owned->Time().frameCount < n) Frame();
  }
  SimulatedClock& Clock() { return dynamic_cast<SimulatedClock&>(owned->Clock()); }
  Engine& E() { return *owned; }

  std::unique_ptr<Engine> owned;
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
  VehicleDrive* drive = nullptr;
  AiDriver* ai = nullptr;
  EmergencyReverseMovement* recovery = nullptr;
  WallTime startedAt{};
};

TEST_F(Recovery, StillCarIsStuckAtTheFirstSampleAfterTenSeconds) {
  Build(false);
  // Frame n reads start + (n - 1)/60 s: 10 s have passed from frame 602, and 650 samples next.
  RunToFrame(649);
  EXPECT_FALSE(recovery->Reversing());
  EXPECT_TRUE(ai->Enabled());
  Frame();
  EXPECT_TRUE(recovery->Reversing());
  EXPECT_FALSE(ai->Enabled());
  const WallTime phaseStart = E().Clock().Now();

  // Reverse on every frame of the phase, whatever the frame count.
  for (int i = 0; i < 30; ++i) {
    drive->Move(0.0f, 1.0f, 0.0f, 0.0f);  // whatever else asked before it
    Frame();
    EXPECT_EQ(drive->Footbrake(), -1.0f);
    EXPECT_EQ(drive->Accel(), 0.0f);
    EXPECT_EQ(drive->Steering(), 0.0f);
  }
  // The phase ends on the first frame more than 10 s after it began.
  while (E().Clock().Now() - phaseStart <= seconds(10)) {
    EXPECT_TRUE(recovery->Reversing());
    Frame();
  }
  EXPECT_FALSE(recovery->Reversing());
  EXPECT_TRUE(ai->Enabled());
  // A fresh 10 s before it can be stuck again.
  const int64_t endedAt = E().Time().frameCount;
  RunToFrame(endedAt + 590);
  EXPECT_FALSE(recovery->Reversing());
}

TEST_F(Recovery, PauseCountsOnTheWallClock) {
  Build(false);
  ai->SetEnabled(false);  // on the grid before the start signal
  RunToFrame(120);
  E().SetTimeScale(0.0f);
  Clock().Skip(seconds(12));  // a long pause
  RunToFrame(149);
  EXPECT_FALSE(recovery->Reversing());
  Frame();  // frame 150: a sample, still paused
  EXPECT_TRUE(recovery->Reversing());
  Frame();
  EXPECT_EQ(drive->Footbrake(), -1.0f);
  E().SetTimeScale(1.0f);
  Clock().Skip(milliseconds(9900));  // two frames and this: 9.93 s into the phase
  Frame();
  EXPECT_TRUE(recovery->Reversing());  // play resumed within the phase: still backing out
  EXPECT_EQ(drive->Footbrake(), -1.0f);
  Clock().Skip(milliseconds(100));
  Frame();
  EXPECT_FALSE(recovery->Reversing());
  EXPECT_TRUE(ai->Enabled());  // on at the end, although it was off before
}

TEST_F(Recovery, HeadwayIsMeasuredFromTheAnchor) {
  struct Case {
    float moved;
    bool stuck;
  };
  for (const auto& c : {Case{1.0f, false}, Case{0.999f, true}}) {
    SCOPED_TRACE(c.moved);
    Build(false);
    Clock().Skip(seconds(11));
    car->SetPosition({c.moved, 0.0f, 0.0f});
    RunToFrame(50);
    EXPECT_EQ(recovery->Reversing(), c.stuck);
  }
}

TEST_F(Recovery, RockingOnTheSpotIsHeadway) {
  Build(false);
  for (int64_t frame = 2; frame <= 3000; ++frame) {
    // Every sample finds the car a unit away from where the last one left it.
    if (frame % 50 == 0) car->SetPosition({(frame / 50) % 2 == 0 ? 0.0f : 1.0f, 0.0f, 0.0f});
    Frame();
    ASSERT_FALSE(recovery->Reversing()) << frame;
  }
}

TEST_F(Recovery, CreepingUnderAUnitIsStuck) {
  Build(false);
  for (int64_t frame = 2; frame <= 650; ++frame) {
    car->SetPosition({0.9f * static_cast<float>(frame) / 650.0f, 0.0f, 0.0f});
    Frame();
  }
  EXPECT_TRUE(recovery->Reversing());
}

TEST_F(Recovery, PushesBackwardsOnce) {
  Build(true);
  car->SetRotation(AngleAxis(90.0f, Vec3(0, 1, 0)));  // forward is +X now
  RunToFrame(120);                                    // settled on the ground
  ASSERT_TRUE(body->InWorld()) << "no physics world in this build";
  Clock().Skip(seconds(11));
  RunToFrame(149);
  const Vec3 before = body->Velocity();
  Frame();  // the stuck sample: the push acts over this frame's physics step
  ASSERT_TRUE(recovery->Reversing());
  const Vec3 after = body->Velocity();
  // 600000 N on 1100 kg over a step of the frame is several units per second backwards.
  EXPECT_LT(after.x - before.x, -2.0f);
  EXPECT_NEAR(after.z, before.z, 0.5f);
}

}  // namespace
}  // namespace gr
