// Pursuit: candidates from the live race controller, the 300-unit range, ties, pursuit off and
// the route target fallback, re-planned every 240th frame.
#include "cars/pursuit.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

class PursuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RaceManager::RaceManagerObject = nullptr;
    RaceManager::IsPursuitOn = true;
    engine.RegisterScene("Track", [this](Scene& s) {
      // A controller that never starts: the test fills Player and Opponents itself.
      SceneObject* world = s.CreateObject("World");
      race = world->AddComponent<RaceManager>();
      race->SetEnabled(false);
      player = s.CreateObject("PlayerCar");
      opponent = s.CreateObject("Car1");
      race->Player = player;
      race->Opponents = {opponent};
      routeTarget = s.CreateObject("WaypointTargetObjectPursuit2107");
      police = s.CreateObject("Police");
      driver = police->AddComponent<AiDriver>();
      driver->SetEnabled(false);
      pursuit = police->AddComponent<Pursuit>();
      pursuit->targetIsPlayer = targetIsPlayer;
      if (liveAtStart) RaceManager::RaceManagerObject = race;
    });
  }
  void TearDown() override { RaceManager::RaceManagerObject = nullptr; }

  void Load() { ASSERT_TRUE(engine.LoadSceneNow("Track")); }
  // Runs up to and including the next frame whose count is a multiple of 240.
  void RunToReplan() {
    const int64_t now = engine.Time().frameCount;
    engine.RunFrames(240 - now % 240);
  }
  void Place(float playerX, float opponentX) {
    player->SetPosition({playerX, 0, 0});
    opponent->SetPosition({opponentX, 0, 0});
  }

  Engine engine;
  bool targetIsPlayer = false;
  bool liveAtStart = true;
  RaceManager* race = nullptr;
  SceneObject *player = nullptr, *opponent = nullptr, *routeTarget = nullptr, *police = nullptr;
  AiDriver* driver = nullptr;
  Pursuit* pursuit = nullptr;
};

TEST_F(PursuitTest, ChoosesTheNearestCandidateStrictlyWithinRange) {
  Load();
  struct Case {
    float playerX, opponentX;
    const char* expected;
  };
  const Case cases[] = {
      {300.0f, 400.0f, "WaypointTargetObjectPursuit2107"},  // exactly 300 is out of range
      {299.9f, 400.0f, "PlayerCar"},
      {-299.9f, 400.0f, "PlayerCar"},
      {200.0f, -150.0f, "Car1"},       // the current target has no advantage
      {100.0f, -100.0f, "PlayerCar"},  // a tie goes to the player's car
      {500.0f, 300.0f, "WaypointTargetObjectPursuit2107"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + std::string(" at ") + std::to_string(c.playerX));
    Place(c.playerX, c.opponentX);
    RunToReplan();
    ASSERT_TRUE(pursuit->Target);
    EXPECT_EQ(pursuit->Target->Name(), c.expected);
    EXPECT_EQ(driver->Target(), pursuit->Target.Get());
  }
}

TEST_F(PursuitTest, TargetChangesOnlyAtReplans) {
  Load();
  Place(10.0f, 500.0f);
  RunToReplan();
  EXPECT_EQ(driver->Target(), player);
  Place(500.0f, 10.0f);
  engine.RunFrames(239);
  EXPECT_EQ(driver->Target(), player);
  engine.RunFrames(1);
  EXPECT_EQ(driver->Target(), opponent);
}

TEST_F(PursuitTest, PlayerOnlyIgnoresOpponents) {
  targetIsPlayer = true;
  Load();
  Place(301.0f, 1.0f);
  RunToReplan();
  EXPECT_EQ(pursuit->cars.size(), 1u);
  EXPECT_EQ(driver->Target(), routeTarget);
  Place(50.0f, 1.0f);
  RunToReplan();
  EXPECT_EQ(driver->Target(), player);
}

TEST_F(PursuitTest, PursuitOffFollowsTheRouteAndIsReadAtEveryReplan) {
  RaceManager::IsPursuitOn = false;
  Load();
  Place(1.0f, 2.0f);
  RunToReplan();
  EXPECT_EQ(pursuit->Target.Get(), routeTarget);
  EXPECT_EQ(driver->Target(), routeTarget);
  RaceManager::IsPursuitOn = true;
  RunToReplan();
  EXPECT_EQ(driver->Target(), player);
}

TEST_F(PursuitTest, ListIsBuiltOnTheFirstFrameTheControllerIsLive) {
  liveAtStart = false;
  Load();
  engine.RunFrames(300);
  EXPECT_TRUE(pursuit->cars.empty());
  EXPECT_EQ(driver->Target(), nullptr);

  // Live from frame 479 on: the list is built then, and frame 480 is the first re-plan.
  engine.RunFrames(178);
  RaceManager::RaceManagerObject = race;
  Place(10.0f, 20.0f);
  engine.RunFrames(1);
  ASSERT_EQ(pursuit->cars.size(), 2u);
  EXPECT_EQ(pursuit->cars[0].Get(), player);
  EXPECT_EQ(pursuit->cars[1].Get(), opponent);
  EXPECT_EQ(driver->Target(), nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(engine.Time().frameCount, 480);
  EXPECT_EQ(driver->Target(), player);

  // A snapshot: opponents that join later are no candidates.
  SceneObject* late = engine.CurrentScene()->CreateObject("Car2");
  race->Opponents.push_back(late);
  RunToReplan();
  EXPECT_EQ(pursuit->cars.size(), 2u);
}

TEST_F(PursuitTest, ListStaysEmptyWhenTheControllerIsGone) {
  Load();
  engine.RunFrames(1);
  ASSERT_FALSE(pursuit->cars.empty());
  race->gameObject().Destroy();
  pursuit->SetupCars();
  EXPECT_TRUE(pursuit->cars.empty());
}

TEST_F(PursuitTest, RemovedCandidatesAndAMissingRouteTargetAreSafe) {
  Load();
  Place(10.0f, 20.0f);
  RunToReplan();
  EXPECT_EQ(driver->Target(), player);
  player->Destroy();
  RunToReplan();
  EXPECT_EQ(driver->Target(), opponent);
  // Everyone out of range and no route target: the last target stays.
  opponent->SetPosition({1000, 0, 0});
  routeTarget->Destroy();
  Log::Clear();
  RunToReplan();
  EXPECT_EQ(driver->Target(), opponent);
  EXPECT_EQ(pursuit->Target.Get(), opponent);
  EXPECT_TRUE(Log::Contains("Pursuit: no object named WaypointTargetObjectPursuit2107; the target stays"));
}

}  // namespace
}  // namespace gr
