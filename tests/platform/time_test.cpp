// Game time, the wall clocks, routines and the random source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "platform/engine.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/random.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

class Clocks : public ::testing::Test {
 protected:
  Clocks() {
    engine.RegisterScene("S", [](Scene&) {});
    engine.LoadSceneNow("S");
  }
  Engine engine;
};

TEST_F(Clocks, FrameCountUnscaledTimeAndTheWallClockRunOnWhilePaused) {
  const WallTime start = engine.Clock().Now();
  engine.RunFrames(60);
  EXPECT_NEAR(engine.Time().time, 1.0, 1e-5);
  engine.SetTimeScale(0.0f);
  engine.RunFrames(120);
  const GameTime& t = engine.Time();
  EXPECT_EQ(t.frameCount, 180);
  EXPECT_NEAR(t.time, 1.0, 1e-5) << "game time stands still";
  EXPECT_EQ(t.deltaTime, 0.0f);
  EXPECT_NEAR(t.unscaledTime, 3.0, 1e-5);
  EXPECT_NEAR(t.unscaledDeltaTime, 1.0 / 60, 1e-6);
  // 180 frames of 1/60 s on the simulated clock, without drift from rounding.
  EXPECT_EQ(engine.Clock().Now() - start, Duration(3'000'000));
}

// In a window the clock starts at the real date and time, and then advances by the frames as game
// time does, paused or not: a race time always agrees with the game it timed.
TEST(WindowClock, StartsAtTheRealTimeAndFollowsTheFrames) {
  EngineOptions options;
  options.headless = false;
  const WallTime before = RealClock().Now();
  Engine engine(options);
  const WallTime start = engine.Clock().Now();
  EXPECT_GE(start, before);
  EXPECT_LE(start - before, std::chrono::minutes(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(engine.Clock().Now(), start) << "nothing but frames moves it";
  engine.Frame(0.25);
  engine.SetTimeScale(0.0f);
  engine.Frame(0.25);
  EXPECT_EQ(engine.Clock().Now() - start, Duration(500'000));
  EXPECT_NEAR(engine.Time().unscaledTime, 0.5, 1e-9);
}

// However long a frame is, game time takes no more than physics steps through: a longer frame
// counts as the longest one, on game time and on the clock alike.
TEST(FrameLength, GameTimeNeverRunsAheadOfThePhysics) {
  EngineOptions options;
  options.fixedStep = 0.2;
  Engine engine(options);
  SceneObject* box = nullptr;
  engine.RegisterScene("S", [&box](Scene& s) {
    box = s.CreateObject("Box");
    box->SetPosition({0.0f, 1000.0f, 0.0f});
    box->AddComponent<RigidBody>(1.0f);
    box->AddComponent<BoxCollider>(Vec3(0.5f));
  });
  engine.LoadSceneNow("S");
  const WallTime start = engine.Clock().Now();
  engine.RunFrames(10);  // 2 s in frames of 0.2 s
  PhysicsWorld& physics = engine.CurrentScene()->System<PhysicsWorld>();
  EXPECT_EQ(physics.StepCount(), 120);
  EXPECT_NEAR(engine.Time().time, 2.0, 1e-5);
  EXPECT_EQ(engine.Clock().Now() - start, Duration(2'000'000));
  engine.Frame(5.0);
  EXPECT_NEAR(engine.Time().time, 2.0 + kLongestFrameSeconds, 1e-5);
  EXPECT_NEAR(engine.Time().unscaledTime, 2.0 + kLongestFrameSeconds, 1e-5);
  EXPECT_EQ(engine.Clock().Now() - start, Duration(3'000'000));
  EXPECT_EQ(physics.StepCount(), 120 + static_cast<int64_t>(kLongestFrameSeconds * 60.0 + 0.5));
  // Three seconds of free fall from rest, whatever the frame lengths were.
  EXPECT_NEAR(box->Position().y, 1000.0f - 0.5f * 9.81f * 9.0f, 0.5f);
}

TEST_F(Clocks, TimeScaleAndFrameLengthRefuseNonsense) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    engine.SetTimeScale(bad);
    EXPECT_EQ(engine.TimeScale(), 0.0f) << bad;
  }
  engine.SetTimeScale(2.0f);
  engine.Frame(0.5);
  EXPECT_NEAR(engine.Time().time, 1.0, 1e-6);
  for (double bad : {-1.0, nan, std::numeric_limits<double>::infinity()}) {
    engine.Frame(bad);
    EXPECT_NEAR(engine.Time().time, 1.0, 1e-6) << bad;
    EXPECT_TRUE(std::isfinite(engine.Time().unscaledTime));
  }
}

// A component that runs a routine from its start-up: marks, waits, marks.
struct Waiter : Component {
  std::vector<int64_t>* frames;
  double seconds;
  Waiter(std::vector<int64_t>* f, double s) : frames(f), seconds(s) {}
  Routine Run() {
    frames->push_back(Time().frameCount);
    co_await WaitSeconds{seconds};
    frames->push_back(Time().frameCount);
    co_await NextFrame{};
    frames->push_back(Time().frameCount);
  }
  void Start() override { StartRoutine(Run()); }
};

TEST_F(Clocks, RoutinesWaitGameTimeSoAPauseHoldsThem) {
  std::vector<int64_t> frames;
  auto* o = engine.CurrentScene()->CreateObject("W");
  o->AddComponent<Waiter>(&frames, 0.5);
  engine.RunFrames(10);
  ASSERT_EQ(frames, (std::vector<int64_t>{1})) << "runs to its first wait at once, in Start";
  engine.SetTimeScale(0.0f);
  engine.RunFrames(100);
  EXPECT_EQ(frames.size(), 1u);
  engine.SetTimeScale(1.0f);
  engine.RunFrames(40);
  // Half a second of game time after frame 1: 9 frames before the pause and 21 after it.
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 131, 132}));
}

TEST_F(Clocks, RoutineEndsWithItsComponent) {
  std::vector<int64_t> frames;
  auto* o = engine.CurrentScene()->CreateObject("W");
  auto* w = o->AddComponent<Waiter>(&frames, 0.1);
  engine.RunFrames(1);
  o->RemoveComponent(w);
  engine.RunFrames(30);
  EXPECT_EQ(frames, (std::vector<int64_t>{1}));
}

TEST(RandomTest, RangeIsHalfOpenCoversItsRangeAndRepeatsPerSeed) {
  Random::Seed(7);
  std::set<int> seen;
  std::vector<int> first;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    first.push_back(v);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(5, 1), 5);
  EXPECT_EQ(Random::Range(0, 1), 0);
  int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());

  Random::Seed(7);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::Range(-2, 3), first[static_cast<size_t>(i)]);
  Random::Seed(8);
  int same = 0;
  for (int i = 0; i < 2000; ++i) same += Random::Range(-2, 3) == first[static_cast<size_t>(i)];
  EXPECT_LT(same, 1000) << "another seed gives another sequence";
}

TEST(RandomTest, FloatRangeStaysBelowItsTop) {
  Random::Seed(1);
  // A range one float wide: rounding would often give the top itself.
  const float low = 1.0f, high = std::nextafter(1.0f, 2.0f);
  for (int i = 0; i < 1000; ++i) ASSERT_LT(Random::RangeF(low, high), high);
  for (int i = 0; i < 1000; ++i) {
    float v = Random::RangeF(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST(RandomTest, TheEngineSeedsTheSourceFromItsOptions) {
  EngineOptions options;
  options.seed = 99;
  std::vector<int> a, b;
  {
    Engine e(options);
    for (int i = 0; i < 10; ++i) a.push_back(Random::Range(0, 1000));
  }
  {
    Engine e(options);
    for (int i = 0; i < 10; ++i) b.push_back(Random::Range(0, 1000));
  }
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace gr
