// Game time, the wall clocks, routines and the random source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include "platform/engine.hpp"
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

TEST(RealClockTest, RunsOnWhilePaused) {
  EngineOptions options;
  options.headless = false;  // the window's clock: the machine's
  Engine engine(options);
  engine.SetTimeScale(0.0f);
  const WallTime before = engine.Clock().Now();
  engine.Frame(0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  engine.Frame(0.0);
  EXPECT_GE(engine.Clock().Now() - before, Duration(2000));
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
