// A track scene of the game's content under odd frames and broken scene data: frames of zero,
// tiny and huge length, an hour's pause of the wall clock, a missing "Pivot" or "Waypoints", and
// template copies that fail. Nothing crashes, and the race does what the game defines: it still
// starts after long frames, times count the pause, and a failed copy ends the set-up quietly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/content.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/wall_clock.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {
namespace {

constexpr const char* kTrack = "SceneDesert";

// The player's car drives itself once the race has started.
void Autopilot(Engine&, double) {
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  if (!race || !race->StartTime) return;
  SceneObject* car = race->Player.Get();
  if (!car) return;
  if (auto* user = car->GetComponent<UserDriver>(); user && user->Enabled()) user->SetEnabled(false);
  if (auto* ai = car->GetComponent<AiDriver>()) {
    if (!ai->Target())
      if (auto* tracker = car->GetComponent<RouteTracker>()) ai->SetTarget(tracker->target.Get());
    if (!ai->Enabled()) ai->SetEnabled(true);
  }
}

class TrackFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    RaceManager::ResetStaticPart();
    RaceManager::PlayerCarModel = CarModel::VazNiva;
    RaceManager::PlayerCarColor = CarColor::Blue;
    RaceManager::LapCount = 1;
    RaceManager::RacersCount = 4;
    RaceManager::PlayerName = "Tester";
    RaceManager::IsPursuitOn = false;
  }
  void TearDown() override {
    engine.reset();
    RaceManager::ResetStaticPart();
  }

  // Builds the track scene; `tweak` runs on it before its first frame (the set-up).
  bool Load(std::function<void(Scene&)> tweak = {}) {
    EngineOptions o;
    o.headless = true;
    o.settingsPath = ":memory:";
    o.seed = 3;
    engine = std::make_unique<Engine>(o);
    RegisterContent(*engine);
    if (!engine->HasScene(kTrack)) return false;
    engine->AddFrameListener(Autopilot);
    engine->LoadSceneNow(kTrack);
    if (tweak) tweak(*engine->CurrentScene());
    return true;
  }
  RaceManager* Race() const {
    for (SceneObject* o : engine->CurrentScene()->AllObjects())
      if (auto* r = o->GetComponent<RaceManager>()) return r;
    return nullptr;
  }
  bool RunToStart(int64_t maxFrames = 60 * 20) {
    return engine->RunUntil([this] { return Race() && Race()->StartTime.has_value(); }, maxFrames);
  }
  bool RunToResults(int64_t maxFrames = 60 * 60 * 5) {
    return engine->RunUntil([] { return RaceManager::Results.has_value(); }, maxFrames);
  }
  // Every car is where a car can be: finite, and not fallen through the world.
  void ExpectCarsSound() {
    RaceManager* race = Race();
    ASSERT_NE(race, nullptr);
    std::vector<SceneObject*> cars;
    for (auto& o : race->Opponents)
      if (o) cars.push_back(o.Get());
    if (race->Player) cars.push_back(race->Player.Get());
    for (SceneObject* car : cars) {
      const Vec3 p = car->Position();
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << car->Name();
      EXPECT_GT(p.y, -200.0f) << car->Name() << " fell through the world";
    }
  }
  void ExpectResultsSound() {
    ASSERT_TRUE(RaceManager::Results.has_value());
    const auto& results = *RaceManager::Results;
    EXPECT_EQ(results.size(), Race()->Opponents.size() + 1);
    for (size_t i = 1; i < results.size(); ++i) EXPECT_LE(results[i - 1].second, results[i].second);
    for (auto& [name, time] : results) EXPECT_GT(time, Duration::zero()) << name.value_or("");
  }

  std::unique_ptr<Engine> engine;
};

TEST_F(TrackFaults, ZeroAndTinyFramesHoldTheCountdownThenTheRaceRuns) {
  if (!Load()) GTEST_SKIP() << "the content has no track scenes yet";
  engine->Frame(1.0 / 60.0);
  const float left = Race()->TimeLeft();
  for (int i = 0; i < 600; ++i) engine->Frame(0.0);
  EXPECT_EQ(Race()->TimeLeft(), left) << "frames of no length moved the countdown";
  for (int i = 0; i < 600; ++i) engine->Frame(1e-7);
  for (double odd : {-1.0, std::nan(""), static_cast<double>(INFINITY)}) engine->Frame(odd);
  EXPECT_FALSE(Race()->StartTime.has_value());
  ExpectCarsSound();
  ASSERT_TRUE(RunToStart());
  ASSERT_TRUE(RunToResults());
  ExpectResultsSound();
}

TEST_F(TrackFaults, RaceStartsAfterLongFrames) {
  for (double seconds : {1.0, 2.5, 10.0}) {
    SCOPED_TRACE(seconds);
    if (!Load()) GTEST_SKIP() << "the content has no track scenes yet";
    // Long frames from the very first: the countdown takes one step a frame and still ends in "Go".
    for (int i = 0; i < 8; ++i) engine->Frame(seconds);
    ASSERT_TRUE(RunToStart(60)) << "state \"" << Race()->State() << "\" after long frames";
    EXPECT_EQ(Race()->State(), "Go");
    ExpectCarsSound();
    // Long frames in the race: physics drops what it cannot step, the race goes on.
    for (int i = 0; i < 5; ++i) engine->Frame(seconds);
    ExpectCarsSound();
    ASSERT_TRUE(RunToResults());
    ExpectResultsSound();
  }
}

TEST_F(TrackFaults, AnHourOfPausedWallClockCountsInTheTimes) {
  if (!Load()) GTEST_SKIP() << "the content has no track scenes yet";
  ASSERT_TRUE(RunToStart());
  engine->RunFrames(5 * 60);
  auto* clock = dynamic_cast<SimulatedClock*>(&engine->Clock());
  ASSERT_NE(clock, nullptr);
  // Paused while the hour passes, as a player who puts the phone away.
  engine->SetTimeScale(0.0f);
  engine->Frame(1.0 / 60.0);
  clock->Skip(std::chrono::hours(1));
  engine->Frame(1.0 / 60.0);
  engine->SetTimeScale(1.0f);
  ASSERT_TRUE(RunToResults());
  ExpectResultsSound();
  ExpectCarsSound();
  LapCounter* counter = Race()->Player->GetComponent<LapCounter>();
  ASSERT_TRUE(counter->EndTime.has_value());
  EXPECT_GT(*counter->EndTime - *Race()->StartTime, std::chrono::hours(1));
  // Every time holds the hour, and the table shows it in whole minutes.
  for (auto& [name, time] : *RaceManager::Results) {
    const std::string text = VisibleCounterCell::FormatRaceTime(time);
    EXPECT_GE(std::stoi(text.substr(0, text.find(':'))), 60) << text;
  }
}

TEST_F(TrackFaults, MissingPivotStillStartsTheRace) {
  if (!Load([](Scene& s) {
        while (SceneObject* pivot = s.Find("Pivot")) pivot->Destroy();
      }))
    GTEST_SKIP() << "the content has no track scenes yet";
  ASSERT_TRUE(RunToStart());
  ASSERT_TRUE(RunToResults());
  ExpectResultsSound();
}

TEST_F(TrackFaults, MissingWaypointsRunsWithoutARoute) {
  if (!Load([](Scene& s) {
        while (SceneObject* route = s.Find("Waypoints")) route->Destroy();
      }))
    GTEST_SKIP() << "the content has no track scenes yet";
  ASSERT_TRUE(RunToStart());
  // No route to follow: nobody is expected to finish, but nothing may break either.
  engine->RunFrames(60 * 30);
  ExpectCarsSound();
}

TEST_F(TrackFaults, FailedCarCopyEndsTheSetUpQuietly) {
  // Fails the n-th car copy of the set-up (0: the first car on the grid).
  for (int failAt : {0, 1, 3}) {
    SCOPED_TRACE(failAt);
    int copies = 0;
    std::vector<std::string> carTemplates;
    if (!Load([&](Scene& s) {
          for (SceneObject* o : s.AllObjects())
            if (auto* race = o->GetComponent<RaceManager>())
              for (auto& t : race->CarTemplates) carTemplates.push_back(t.Name());
          s.SetCopyFailure([&](const Template& t) {
            if (std::find(carTemplates.begin(), carTemplates.end(), t.Name()) == carTemplates.end())
              return false;
            return copies++ == failAt;
          });
        }))
      GTEST_SKIP() << "the content has no track scenes yet";
    engine->RunFrames(60 * 10);
    RaceManager* race = Race();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(static_cast<int>(race->Opponents.size()) + (race->Player ? 1 : 0), failAt)
        << "the set-up went on past the failed copy";
    ExpectCarsSound();
    if (race->Player) {
      // The player's car was made: the race starts and can be finished.
      ASSERT_TRUE(RunToStart());
      ASSERT_TRUE(RunToResults());
    } else {
      // No player: the countdown has no one to show its texts above and waits; the race loop runs on.
      EXPECT_FALSE(race->StartTime.has_value());
    }
  }
}

TEST_F(TrackFaults, FailedCountdownTextCopyIsTriedAgain) {
  bool fail = true;
  std::string textTemplate;
  if (!Load([&](Scene& s) {
        for (SceneObject* o : s.AllObjects())
          if (auto* race = o->GetComponent<RaceManager>()) textTemplate = race->TextTemplate.Name();
        s.SetCopyFailure([&](const Template& t) { return fail && t.Name() == textTemplate; });
      }))
    GTEST_SKIP() << "the content has no track scenes yet";
  engine->RunFrames(60 * 10);
  EXPECT_EQ(Race()->State(), "start") << "the countdown moved on without its text";
  fail = false;
  ASSERT_TRUE(RunToStart());
  ASSERT_TRUE(RunToResults());
  ExpectResultsSound();
}

}  // namespace
}  // namespace gr
