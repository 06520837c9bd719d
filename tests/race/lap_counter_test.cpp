#include <cmath>

#include "race_fixture.hpp"

namespace gr::test {
namespace {

// A car with a lap counter circling a centre at the origin, moved by hand between frames.
class LapCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRaceStatics();
    engine.RegisterScene("S", [this](Scene& s) {
      SceneObject* world = s.CreateObject("World");
      race = world->AddComponent<RaceManager>();
      race->SetEnabled(false);  // only its lap centre is needed
      center = s.CreateObject("LapCenter");
      center->SetActive(false);
      race->LapCenter = center;
      car = s.CreateObject("Car");
      car->AddComponent<UserDriver>();
      car->AddComponent<AiDriver>();
      car->AddComponent<EmergencyReverseMovement>();
      counter = car->AddComponent<LapCounter>();
      counter->LapsToDo = 3.0f;
      PlaceAt(0.0f);
    });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    RaceManager::RaceManagerObject = race;
    engine.Frame(step);
  }
  void TearDown() override { ResetRaceStatics(); }

  // Angle round the centre from +X towards +Z, the counting sense.
  void PlaceAt(double degrees, float radius = 40.0f) {
    const double a = degrees * M_PI / 180.0;
    car->SetPosition(
        {radius * static_cast<float>(std::cos(a)), 0.0f, radius * static_cast<float>(std::sin(a))});
  }
  void Step() { engine.Frame(step); }

  const double step = 1.0 / 60.0;
  Engine engine{TestOptions()};
  RaceManager* race = nullptr;
  SceneObject *center = nullptr, *car = nullptr;
  LapCounter* counter = nullptr;
};

TEST_F(LapCounterTest, CreepAddsUpInStepsAboveATenthOfADegree) {
  struct Case {
    double perFrame;
    int framesPerStep;  // frames whose sweep first exceeds 0.1 degrees; 0: two or three
  };
  // 0.05 per frame sits on the threshold after two frames: the step comes after two or three.
  for (const Case c : {Case{0.05, 0}, Case{0.04, 3}, Case{0.011, 10}}) {
    SCOPED_TRACE(c.perFrame);
    counter->TrackedPathAngle = 0.0f;
    double sweep = 0.0;
    float last = counter->TrackedPathAngle;
    int sinceStep = 0;
    for (int frame = 1; frame <= 600; ++frame) {
      sweep += c.perFrame;
      PlaceAt(sweep);
      Step();
      ++sinceStep;
      if (counter->TrackedPathAngle == last) continue;
      const float d = counter->TrackedPathAngle - last;
      EXPECT_GT(d, 0.0999f) << frame;  // the difference of two sums carries their rounding
      if (c.framesPerStep)
        EXPECT_EQ(sinceStep, c.framesPerStep) << frame;
      else
        EXPECT_TRUE(sinceStep == 2 || sinceStep == 3) << frame << " after " << sinceStep;
      last = counter->TrackedPathAngle;
      sinceStep = 0;
    }
    // Nothing is lost: the count is the real sweep, less what waits below the threshold.
    EXPECT_NEAR(counter->TrackedPathAngle, sweep, 0.1);
    EXPECT_LE(counter->TrackedPathAngle, sweep + 1e-3);
    PlaceAt(0.0);
    Step();
  }
}

TEST_F(LapCounterTest, ForwardBackwardAndThroughTheCentre) {
  for (int d = 1; d <= 90; ++d) {
    PlaceAt(d);
    Step();
  }
  EXPECT_NEAR(counter->TrackedPathAngle, 90.0f, 0.01f);
  for (int d = 89; d >= -400; --d) {  // backwards past the start
    PlaceAt(d);
    Step();
  }
  EXPECT_NEAR(counter->TrackedPathAngle, -400.0f, 0.05f);

  car->SetPosition({10.0f, 0.0f, 0.0f});
  Step();
  counter->TrackedPathAngle = 0.0f;
  car->SetPosition({-10.0f, 0.0f, 0.0f});  // straight through the centre: a x b is zero
  Step();
  EXPECT_FLOAT_EQ(counter->TrackedPathAngle, -180.0f);
  car->SetPosition({0.0f, 0.0f, 0.0f});  // on the centre: no angle at all
  Step();
  EXPECT_FLOAT_EQ(counter->TrackedPathAngle, -180.0f);
}

TEST_F(LapCounterTest, FinishesOnlyPastTheLastLap) {
  counter->TrackedPathAngle = 1080.0f;
  Step();
  EXPECT_FALSE(counter->Finished());
  EXPECT_FALSE(counter->EndTime);
  counter->TrackedPathAngle = 1080.01f;
  Step();
  EXPECT_TRUE(counter->Finished());
  ASSERT_TRUE(counter->EndTime);
  EXPECT_EQ(*counter->EndTime, engine.Clock().Now());
  EXPECT_EQ(car->GetComponent<UserDriver>(), nullptr);
  EXPECT_EQ(car->GetComponent<AiDriver>(), nullptr);
  EXPECT_EQ(car->GetComponent<EmergencyReverseMovement>(), nullptr);
  const WallTime end = *counter->EndTime;
  // It counts on, but never finishes twice.
  counter->TrackedPathAngle = 5000.0f;
  for (int d = 1; d <= 10; ++d) {
    PlaceAt(d);
    Step();
  }
  EXPECT_GT(counter->TrackedPathAngle, 5000.0f);
  EXPECT_EQ(*counter->EndTime, end);
}

TEST_F(LapCounterTest, UnsetLapsFinishOnFirstProgress) {
  counter->LapsToDo = 0.0f;
  Step();
  EXPECT_FALSE(counter->Finished());
  PlaceAt(0.2);
  Step();
  EXPECT_TRUE(counter->Finished());
}

TEST_F(LapCounterTest, NoCentreNoCounting) {
  RaceManager::RaceManagerObject.Reset();
  PlaceAt(45.0);
  Step();
  EXPECT_EQ(counter->TrackedPathAngle, 0.0f);
}

TEST(FinishTimeEstimate, Cases) {
  const WallTime start{std::chrono::seconds(1000)};
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  struct Case {
    float angle, laps;
    Duration elapsed;
    Duration want;
  };
  const Case cases[] = {
      {900.0f, 3.0f, seconds(180), seconds(216)},            // 2.5 of 3 laps
      {1080.0f, 3.0f, seconds(180), seconds(180)},           // on the line
      {1080.0f, 3.0f, microseconds(2500), milliseconds(3)},  // halves away from zero
      {1080.0f, 3.0f, microseconds(1499), milliseconds(1)},
      {0.0f, 3.0f, seconds(180), Duration::max()},     // no progress: no time
      {-720.0f, 3.0f, seconds(180), Duration::max()},  // backwards: no time either
      {1e-30f, 3.0f, seconds(180), Duration::max()},   // beyond any duration
  };
  for (const auto& c : cases) {
    LapCounter counter;
    counter.TrackedPathAngle = c.angle;
    counter.LapsToDo = c.laps;
    EXPECT_EQ(counter.GetExpectedFinishTime(start, start + c.elapsed), c.want)
        << c.angle << " " << c.elapsed.count();
  }
  LapCounter finished;
  finished.TrackedPathAngle = 0.0f;
  finished.EndTime = start + seconds(170);
  EXPECT_EQ(finished.GetExpectedFinishTime(start, start + seconds(180)), seconds(170));  // its own time
}

}  // namespace
}  // namespace gr::test
