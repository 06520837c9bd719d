// The race report: each figure counted on a small staged scene where the answer is known, its
// text and JSON, and a whole race measured without being changed by the measuring.
#include "harness/race_stats.hpp"

#include <gtest/gtest.h>

#include "cars/pursuit.hpp"
#include "content/scenes/colour_materials.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/vehicle_fixture.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Bodies that glide at a set velocity (no gravity, no drive) on the first straight of the test
// loop, which runs along +Z from the origin; a race controller that never runs, holding the grid.
class StagedRace {
 public:
  StagedRace() {
    world_.AddRoute();
    world_.Physics().SetGravity(Vec3(0.0f));
    race_ = world_.GetScene().CreateObject("World")->AddComponent<RaceManager>();
    race_->SetEnabled(false);
    race_->StartTime = WallTime(std::chrono::seconds(1000));
  }

  /// A racer at (x, 0.5, z) moving at `speed` m/s along +Z; the first one is the player.
  SceneObject* AddRacer(float x, float z, float speed, float sweptDegrees = 400.0f) {
    SceneObject* car = world_.GetScene().CreateObject("Car" + std::to_string(racers_++));
    car->SetPosition({x, 0.5f, z});
    car->AddComponent<RigidBody>(1000.0f)->linearDamping = 0.0f;
    car->AddComponent<RouteTracker>()->SetRoute(world_.Route());
    auto* counter = car->AddComponent<LapCounter>();
    counter->SetEnabled(false);  // the staging sets the swept angle
    counter->TrackedPathAngle = sweptDegrees;
    if (!race_->Player)
      race_->Player = car;
    else
      race_->Opponents.emplace_back(car);
    world_.Run(1);
    car->GetComponent<RigidBody>()->SetVelocity({0.0f, 0.0f, speed});
    return car;
  }

  /// Runs `frames` frames, observing after each.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      world_.Run(1);
      stats_.Observe(world_.GetScene(), *race_, world_.GetEngine().Time().time);
    }
  }

  RaceStatsReport Report() const { return stats_.Report(*race_); }
  RaceManager& Race() { return *race_; }
  test::VehicleWorld& World() { return world_; }

 private:
  test::VehicleWorld world_;
  RaceManager* race_ = nullptr;
  RaceStats stats_;
  int racers_ = 0;
};

TEST(RaceStats, CloseFollowingIsACarRightInFrontInTheSameLaneAtSpeed) {
  struct Case {
    const char* what;
    float behindX, behindZ, speed;
    double share;  // of the three cars' frames at speed
  };
  const Case cases[] = {
      {"4 m behind, in line", 0.0f, 16.0f, 25.0f, 1.0 / 3.0},
      {"4 m behind, a lane over", 3.0f, 16.0f, 25.0f, 0.0},
      {"7 m behind", 0.0f, 13.0f, 25.0f, 0.0},
      {"4 m behind, below racing speed", 0.0f, 16.0f, 15.0f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StagedRace staged;
    staged.AddRacer(0.0f, 20.0f, c.speed);
    staged.AddRacer(c.behindX, c.behindZ, c.speed);
    staged.AddRacer(0.0f, 0.0f, c.speed);
    staged.Run(20);
    EXPECT_NEAR(staged.Report().closeFollowingShare, c.share, 1e-9);
  }
}

TEST(RaceStats, APlaceChangeIsAPassByMoreThanTheMarginAfterTheFirstLap) {
  struct Case {
    const char* what;
    float swept, gap, closing;  // degrees; metres behind at the start; m/s faster
    int frames, changes;
  };
  const Case cases[] = {
      {"passes and pulls 2.5 m clear", 400.0f, 0.5f, 1.0f, 200, 1},
      {"draws 1.5 m ahead only", 400.0f, 0.5f, 1.0f, 120, 0},
      {"passes in the first lap", 200.0f, 0.5f, 1.0f, 180, 0},
      {"passes, and is passed back", 400.0f, 0.5f, 1.0f, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StagedRace staged;
    SceneObject* ahead = staged.AddRacer(0.0f, 10.0f, 22.0f, c.swept);
    SceneObject* behind = staged.AddRacer(1.0f, 10.0f - c.gap, 22.0f + c.closing, c.swept);
    if (c.frames > 0) {
      staged.Run(c.frames);
    } else {
      staged.Run(180);
      behind->GetComponent<RigidBody>()->SetVelocity({0.0f, 0.0f, 20.0f});
      ahead->GetComponent<RigidBody>()->SetVelocity({0.0f, 0.0f, 24.0f});
      staged.Run(150);
    }
    EXPECT_EQ(staged.Report().placeChangesAfterLap1, c.changes);
  }
}

TEST(RaceStats, StuckEpisodesRollsAndSpread) {
  StagedRace staged;
  SceneObject* moving = staged.AddRacer(0.0f, 5.0f, 2.0f);
  SceneObject* parked = staged.AddRacer(-3.0f, 0.0f, 0.0f);
  staged.Run(60 * 25);  // 25 s parked: one episode, not two
  RaceStatsReport r = staged.Report();
  EXPECT_EQ(r.stuckEvents, 1);
  EXPECT_EQ(r.rolls, 0);

  // On its roof, back on its wheels, and over again: two rolls; tipping on its side is none.
  const Quat onRoof = glm::angleAxis(glm::pi<float>(), Vec3(0, 0, 1));
  const Quat onSide = glm::angleAxis(glm::half_pi<float>() * 0.9f, Vec3(0, 0, 1));
  for (const Quat& q : {onRoof, Quat(1, 0, 0, 0), onSide, onRoof}) {
    parked->SetRotation(q);
    staged.Run(2);
  }
  EXPECT_EQ(staged.Report().rolls, 2);
  (void)moving;

  // The spread is over the racers' own finish times.
  const WallTime start = *staged.Race().StartTime;
  moving->GetComponent<LapCounter>()->EndTime = start + std::chrono::seconds(100);
  EXPECT_EQ(staged.Report().finishers, 1);
  EXPECT_EQ(staged.Report().spreadPercent, 0.0);
  parked->GetComponent<LapCounter>()->EndTime = start + std::chrono::seconds(112);
  r = staged.Report();
  EXPECT_EQ(r.finishers, 2);
  EXPECT_NEAR(r.spreadPercent, 12.0, 1e-6);
}

TEST(RaceStats, PursuerFirstChaseAndClosestApproach) {
  StagedRace staged;
  SceneObject* player = staged.AddRacer(0.0f, 10.0f, 0.0f);
  SceneObject* routeTarget = staged.World().GetScene().CreateObject(std::string(Pursuit::RouteTargetName));
  SceneObject* police = staged.World().GetScene().CreateObject("Police");
  police->SetPosition({0.0f, 0.5f, 40.0f});
  auto* pursuit = police->AddComponent<Pursuit>();
  pursuit->SetEnabled(false);  // the staging picks its targets
  pursuit->Target = routeTarget;
  staged.Race().Pursuits.emplace_back(police);
  SceneObject* idle = staged.World().GetScene().CreateObject("Idle police");
  staged.Race().Pursuits.emplace_back(idle);

  staged.Run(120);
  pursuit->Target = player;
  police->SetPosition({0.0f, 0.5f, 18.0f});
  staged.Run(60);
  police->SetPosition({0.0f, 0.5f, 30.0f});
  staged.Run(10);

  const RaceStatsReport r = staged.Report();
  ASSERT_EQ(r.pursuers.size(), 2u);
  ASSERT_TRUE(r.pursuers[0].firstChaseSeconds);
  EXPECT_NEAR(*r.pursuers[0].firstChaseSeconds, 2.0, 0.02);
  EXPECT_NEAR(r.pursuers[0].closestToPlayer, 8.0, 0.01);
  EXPECT_FALSE(r.pursuers[1].firstChaseSeconds);
}

TEST(RaceStats, TextAndJson) {
  RaceStatsReport r;
  r.placeChangesAfterLap1 = 14;
  r.closeFollowingShare = 0.125;
  r.stuckEvents = 1;
  r.emergencyReverses = 2;
  r.carsPutBack = 3;
  r.rolls = 4;
  r.spreadPercent = 9.876;
  r.racers = 12;
  r.finishers = 12;
  r.pursuers = {{12.5, 3.25}, {std::nullopt, 250.0}};
  EXPECT_EQ(RaceStatsJson(r),
            "{\"place_changes_after_lap1\": 14, \"close_following_share\": 0.1250, \"stuck_events\": 1, "
            "\"emergency_reverses\": 2, \"cars_put_back\": 3, \"rolls\": 4, \"spread_percent\": 9.88, "
            "\"pursuers\": [{\"first_chase_s\": 12.50, \"closest_to_player_m\": 3.25}, "
            "{\"first_chase_s\": null, \"closest_to_player_m\": 250.00}]}");
  EXPECT_EQ(RaceStatsText(r),
            "place changes after lap 1: 14\n"
            "close following (< 6 m behind, above 20 m/s): 12.5 % of the time\n"
            "stuck events: 1\n"
            "emergency reverses: 2\n"
            "cars put back: 3\n"
            "rolls: 4\n"
            "spread: 9.9 % of the winner's time (12 of 12 racers finished)\n"
            "pursuer 1: first chase 12.5 s after the start, closest to the player 3.2 m\n"
            "pursuer 2: never chased, closest to the player 250.0 m\n");
}

// The instrument only watches: the same seed gives the same results with it, and every car of the
// grid is driven on to its finish.
TEST(RaceStats, MeasuringARaceDoesNotChangeIt) {
  auto run = [](bool stats) {
    Engine engine;
    RegisterColourMaterials();
    RegisterTrackScenes(engine);
    RaceRequest r;
    r.scene = "SceneMountain";
    r.laps = 1;
    r.racers = 4;
    r.pursuit = true;
    r.autopilot = true;
    r.stats = stats;
    r.maxSeconds = 600.0;
    return RunHeadlessRace(engine, r);
  };
  const RaceOutcome plain = run(false), measured = run(true);
  ASSERT_EQ(plain.end, RaceOutcome::End::Finished);
  ASSERT_TRUE(measured.stats);
  EXPECT_FALSE(plain.stats);
  const std::string json = ResultsJson(measured);
  const std::string results = ResultsJson(plain);
  EXPECT_EQ(json.substr(0, results.size() - 2), results.substr(0, results.size() - 2));
  EXPECT_NE(json.find(", \"stats\": {\"place_changes_after_lap1\": "), std::string::npos);
  EXPECT_TRUE(measured.allFinished);
  EXPECT_EQ(measured.stats->racers, 4);
  EXPECT_EQ(measured.stats->finishers, 4);
  EXPECT_EQ(measured.stats->pursuers.size(), 1u);
  EXPECT_GE(measured.stats->closeFollowingShare, 0.0);
  EXPECT_LE(measured.stats->closeFollowingShare, 1.0);
}

// A short race on a real track: the opponents pass each other after the first lap, keep their
// distance and nobody is stuck or rolls.
TEST(RaceStats, OpponentsRaceRatherThanProcess) {
  Engine engine;
  RegisterColourMaterials();
  RegisterTrackScenes(engine);
  RaceRequest r;
  r.scene = "SceneKraya";
  r.laps = 2;
  r.racers = 8;
  r.pursuit = false;
  r.autopilot = true;
  r.stats = true;
  r.maxSeconds = 900.0;
  const RaceOutcome out = RunHeadlessRace(engine, r);
  ASSERT_TRUE(out.stats);
  const RaceStatsReport& s = *out.stats;
  EXPECT_EQ(s.finishers, 8);
  EXPECT_GE(s.placeChangesAfterLap1, 4);
  EXPECT_LT(s.closeFollowingShare, 0.1);
  EXPECT_EQ(s.stuckEvents, 0);
  EXPECT_EQ(s.emergencyReverses, 0);
  EXPECT_EQ(s.rolls, 0);
  EXPECT_GT(s.spreadPercent, 1.0);
  EXPECT_LT(s.spreadPercent, 25.0);
}

}  // namespace
}  // namespace gr
