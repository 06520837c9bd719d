#include <cmath>
#include <tuple>

#include "race_fixture.hpp"

namespace gr::test {
namespace {

class RaceLoop : public RaceFixture {
 protected:
  std::vector<SceneObject*> RaceTexts() {
    std::vector<SceneObject*> out;
    for (SceneObject* o : engine.CurrentScene()->AllObjects())
      if (o->Name() == "RaceText") out.push_back(o);
    return out;
  }
  bool Held(SceneObject* car) { return car->GetComponent<RigidBody>()->IsKinematic(); }
};

TEST_F(RaceLoop, CountdownStepsOnGameTime) {
  RaceManager::RacersCount = 3;
  StartRace();
  const double step = engine.Options().fixedStep;
  struct Step {
    const char* state;
    const char* text;
    double at;  // seconds of game time after the set-up
  };
  const Step steps[] = {{"3", "3", 3.0}, {"2", "2", 4.0}, {"1", "1", 5.0}, {"Go", "Go!", 6.0}};
  for (const auto& s : steps) {
    ASSERT_TRUE(RunUntilState(s.state)) << s.state;
    const double elapsed = engine.Time().time;
    EXPECT_NEAR(elapsed, s.at, 2 * step) << s.state;
    auto texts = RaceTexts();
    ASSERT_FALSE(texts.empty());
    SceneObject* text = texts.back();
    EXPECT_EQ(text->GetComponent<WorldTextLabel>()->text, s.text);
    // Above the car as it stood when the text came (held from "3" on; "Go!" releases it first).
    EXPECT_LT(glm::distance(text->Position(), Player()->Position() + Vec3(0, 5, 0)), 0.05f);
    EXPECT_GT(std::fabs(glm::dot(text->Rotation(), Player()->Rotation())), 0.9999f);
    if (std::string(s.state) == "3") {
      for (auto& car : t.race->Opponents) EXPECT_TRUE(Held(car.Get()));
      EXPECT_TRUE(Held(Player()));
      EXPECT_FALSE(Player()->GetComponent<UserDriver>()->Enabled());
    }
  }
  // The start signal: released, driven, timed, and the pivot raised.
  for (auto& car : t.race->Opponents) {
    EXPECT_FALSE(Held(car.Get()));
    EXPECT_TRUE(car->GetComponent<AiDriver>()->Enabled());
    EXPECT_FALSE(car->GetComponent<UserDriver>()->Enabled());
  }
  EXPECT_FALSE(Held(Player()));
  EXPECT_TRUE(Player()->GetComponent<UserDriver>()->Enabled());
  EXPECT_FALSE(Player()->GetComponent<AiDriver>()->Enabled());
  ASSERT_TRUE(t.race->StartTime);
  EXPECT_EQ(*t.race->StartTime, engine.Clock().Now());
  EXPECT_EQ(t.pivot->Position(), Vec3(1.0f, 3.5f, 3.0f));
  EXPECT_TRUE(Log::Contains("(1.00, 2.00, 3.00)"));
  EXPECT_TRUE(Log::Contains("(1.00, 3.50, 3.00)"));

  // Each floating text goes 5 s after it came; the countdown is spent from 7 s on.
  ASSERT_TRUE(engine.RunUntil([&] { return t.race->TimeLeft() == -1.0f; }, 100));
  EXPECT_NEAR(engine.Time().time, 7.0, 2 * step);
  ASSERT_TRUE(engine.RunUntil([&] { return RaceTexts().size() == 3; }, 100));
  EXPECT_NEAR(engine.Time().time, 8.0, 2 * step);
  ASSERT_TRUE(engine.RunUntil([&] { return RaceTexts().empty(); }, 400));
  EXPECT_NEAR(engine.Time().time, 11.0, 2 * step);
  const auto start = *t.race->StartTime;
  engine.RunFrames(60);
  EXPECT_EQ(*t.race->StartTime, start);  // taken once
}

TEST_F(RaceLoop, PauseHoldsTheCountdown) {
  StartRace();
  ASSERT_TRUE(RunUntilState("3"));
  const float left = t.race->TimeLeft();
  t.buttonPause->GetComponent<Button>()->Click();
  EXPECT_EQ(engine.TimeScale(), 0.0f);
  engine.RunFrames(600);
  EXPECT_EQ(t.race->State(), "3");
  EXPECT_EQ(t.race->TimeLeft(), left);
  t.buttonResume->GetComponent<Button>()->Click();
  const double resumedAt = engine.Time().time;
  ASSERT_TRUE(RunUntilState("2"));
  EXPECT_NEAR(engine.Time().time - resumedAt, 1.0, 2 * engine.Options().fixedStep);
  ASSERT_TRUE(RunUntilState("1"));
  EXPECT_NEAR(engine.Time().time - resumedAt, 2.0, 2 * engine.Options().fixedStep);
  ASSERT_TRUE(RunUntilState("Go"));
  EXPECT_NEAR(engine.Time().time - resumedAt, 3.0, 2 * engine.Options().fixedStep);
}

// A long frame (the app was in the background) counts as the longest frame the engine takes; frames
// that long, one countdown step each, still start the race, and a pause after one holds it.
TEST_F(RaceLoop, LongFramesStillStartTheRace) {
  for (double first : {10.0, 7.0, kLongestFrameSeconds}) {
    ResetRaceStatics();
    StartRace();
    const float before = t.race->TimeLeft();
    engine.Frame(first);
    EXPECT_NEAR(t.race->TimeLeft(), before - kLongestFrameSeconds, 1e-4) << first;
    const std::string reached = t.race->State();
    engine.SetTimeScale(0.0f);  // paused right after it: the remaining steps wait
    engine.RunFrames(5);
    EXPECT_EQ(t.race->State(), reached) << first;
    engine.SetTimeScale(1.0f);
    int frames = 0;
    while (t.race->State() != "Go" && frames < 10) {
      engine.Frame(kLongestFrameSeconds);
      ++frames;
    }
    EXPECT_EQ(t.race->State(), "Go") << first;
    EXPECT_LE(frames, 7) << first;
    EXPECT_TRUE(t.race->StartTime) << first;
    EXPECT_TRUE(Player()->GetComponent<UserDriver>()->Enabled()) << first;
  }
}

TEST_F(RaceLoop, LongFrameMidCountdown) {
  StartRace();
  ASSERT_TRUE(RunUntilState("2"));
  engine.Frame(5.0);  // counts as the longest frame: "1" comes, then "Go" a second later
  EXPECT_EQ(t.race->State(), "1");
  ASSERT_TRUE(RunUntilState("Go", 70));
  engine.RunFrames(70);
  EXPECT_EQ(t.race->TimeLeft(), -1.0f);
  EXPECT_EQ(t.race->State(), "Go");
}

TEST_F(RaceLoop, StandingsAndLapReadout) {
  RaceManager::RacersCount = 4;
  RaceManager::LapCount = 3;
  StartRace();
  EXPECT_EQ(t.race->PlayerPosition(), 4);  // all at 0: the player ranks last
  EXPECT_EQ(t.race->RankedCount(), 4);
  EXPECT_EQ(t.lapPositionText->GetComponent<TextLabel>()->text, "Lap 1/3\nPosition 4/4");

  struct Case {
    float player;
    float opponents[3];
    const char* text;
  };
  const Case cases[] = {
      {800.0f, {10.0f, 20.0f, 30.0f}, "Lap 3/3\nPosition 1/4"},
      {1100.0f, {1200.0f, 20.0f, 30.0f}, "Lap 3/3\nPosition 2/4"},
      {-400.0f, {10.0f, 20.0f, 30.0f}, "Lap 0/3\nPosition 4/4"},
      {20.0f, {10.0f, 20.0f, 30.0f}, "Lap 1/3\nPosition 3/4"},  // a tie ranks the opponent ahead
      {400.0f, {400.0f, 400.0f, 400.0f}, "Lap 2/3\nPosition 4/4"},
      {-100.0f, {-200.0f, -300.0f, -400.0f}, "Lap 1/3\nPosition 1/4"},
  };
  for (const auto& c : cases) {
    // The loop ranks before the counters move in a frame, so the set angles are what it sees.
    CounterOf(Player())->TrackedPathAngle = c.player;
    for (size_t i = 0; i < 3; ++i) CounterOf(t.race->Opponents[i].Get())->TrackedPathAngle = c.opponents[i];
    engine.Frame(engine.Options().fixedStep);
    EXPECT_EQ(t.lapPositionText->GetComponent<TextLabel>()->text, c.text) << c.player;
  }
}

TEST_F(RaceLoop, SpeedReadoutAndNeedle) {
  StartRace();
  engine.Frame(engine.Options().fixedStep);  // the cars' components start
  auto* body = Player()->GetComponent<RigidBody>();
  // 57.9 km/h reads 57; 37 m/s is 133.2 km/h and reads 133 (not 82, its miles per hour).
  for (const auto& [metresPerSecond, kmh, text] :
       {std::tuple{57.9f / 3.6f, 57.9f, "57 KPH"}, std::tuple{37.0f, 133.2f, "133 KPH"}}) {
    body->SetVelocity({0.0f, 0.0f, metresPerSecond});
    const float speed = Player()->GetComponent<VehicleDrive>()->CurrentSpeed();
    ASSERT_NEAR(speed, kmh, 1e-3f);
    engine.Frame(engine.Options().fixedStep);
    EXPECT_EQ(t.speedText->GetComponent<TextLabel>()->text, text);
    const Quat q = t.needle->LocalRotation();
    EXPECT_NEAR(glm::degrees(glm::angle(q)), kmh, 1e-2f);
    EXPECT_NEAR(glm::dot(glm::axis(q), Vec3(0, 0, -1)), 1.0f, 1e-5f);  // -v degrees about +Z
  }

  body->SetVelocity(Vec3(0.0f));
  engine.Frame(engine.Options().fixedStep);
  EXPECT_EQ(t.speedText->GetComponent<TextLabel>()->text, "0 KPH");
  EXPECT_EQ(t.needle->LocalRotation(), Quat(1, 0, 0, 0));
}

TEST_F(RaceLoop, ReadoutWordsFollowTheLanguage) {
  Localizer::currentLanguage = "ru";  // as a Localizer of the menu scene left it
  Localizer::InitializeDictionary();
  StartRace();
  EXPECT_EQ(t.lapPositionText->GetComponent<TextLabel>()->text, "Круг 1/1\nМесто 2/2");
  EXPECT_EQ(t.speedText->GetComponent<TextLabel>()->text, "0 Км/ч");
}

}  // namespace
}  // namespace gr::test
