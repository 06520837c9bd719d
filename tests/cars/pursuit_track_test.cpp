// The police and the respawn-point traffic of the real track scenes: placed behind the grid,
// wired to the route target, outside the race, held until "Go!" and then chasing; the traffic
// driving from the start.
#include <gtest/gtest.h>

#include <set>

#include "cars/pursuit.hpp"
#include "cars/respawn_point_car.hpp"
#include "cars/siren.hpp"
#include "content/content.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

bool InList(const std::vector<Ref<SceneObject>>& list, const SceneObject* o) {
  for (const auto& r : list)
    if (r.Get() == o) return true;
  return false;
}

TEST(PursuitTrackScenes, EveryTrackHasAWiredPoliceCarOutsideTheRace) {
  EngineOptions options;
  options.settingsPath = ":memory:";
  Engine engine(options);
  RegisterContent(engine);
  RaceManager::PlayerCarModel = CarModel::Vaz2107;
  RaceManager::PlayerCarColor = CarColor::Red;
  RaceManager::LapCount = 1;
  RaceManager::RacersCount = 4;
  RaceManager::IsPursuitOn = true;

  std::set<bool> targetKinds;
  int tracksWithTraffic = 0;
  for (const std::string& name : TrackSceneNames()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine.LoadSceneNow(name));
    Scene& scene = *engine.CurrentScene();
    engine.RunFrames(2);
    RaceManager* race = FindRaceManager(scene);
    ASSERT_NE(race, nullptr);

    SceneObject* police = scene.Find("Police");
    ASSERT_NE(police, nullptr);
    SceneObject* routeTarget = scene.Find("WaypointTargetObjectPursuit2107");
    ASSERT_NE(routeTarget, nullptr);
    auto* pursuit = police->GetComponent<Pursuit>();
    ASSERT_NE(pursuit, nullptr);
    targetKinds.insert(pursuit->targetIsPlayer);
    EXPECT_EQ(police->GetComponent<RouteTracker>()->target.Get(), routeTarget);
    EXPECT_EQ(police->GetComponent<AiDriver>()->Target(), routeTarget);
    EXPECT_FALSE(police->GetComponent<AiDriver>()->Enabled()) << "held with the grid";
    // The candidates were taken from the live race once its set-up had run.
    ASSERT_FALSE(pursuit->cars.empty());
    EXPECT_EQ(pursuit->cars[0].Get(), race->Player.Get());
    EXPECT_EQ(pursuit->cars.size(), pursuit->targetIsPlayer ? 1u : 4u);

    SceneObject* bar = police->FindChild("SirenLights");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetComponent<Siren>(), nullptr);
    ASSERT_GE(bar->GetComponent<MeshRenderer>()->SlotCount(), 5u);
    EXPECT_TRUE(bar->GetComponent<MeshRenderer>()->Materials()[Siren::BlueSlot]->emissive);

    EXPECT_TRUE(InList(race->Pursuits, police));
    EXPECT_FALSE(InList(race->Opponents, police));
    // Behind the grid, clear of every slot.
    for (const auto& place : race->Places) {
      EXPECT_GT(glm::distance(place->Position(), police->Position()), 8.0f);
      EXPECT_GT(glm::dot(place->Position() - police->Position(), place->Forward()), 5.0f)
          << place->Name() << " is behind the police car";
    }

    std::set<std::string> names;
    std::vector<SceneObject*> traffic;
    for (SceneObject* o : scene.AllObjects())
      if (auto* spawn = o->GetComponent<RespawnPointCar>()) {
        EXPECT_TRUE(names.insert(spawn->CarName).second) << spawn->CarName;
        ASSERT_TRUE(spawn->car) << spawn->CarName;
        EXPECT_TRUE(spawn->initialized) << spawn->CarName;
        EXPECT_FALSE(InList(race->Opponents, spawn->car.Get()));
        EXPECT_FALSE(InList(pursuit->cars, spawn->car.Get()));
        traffic.push_back(spawn->car.Get());
      }
    tracksWithTraffic += !traffic.empty();

    // The traffic drives while the grid counts down; the police waits with the grid, undriven, and
    // from the countdown's first step stands still with it.
    std::vector<Vec3> trafficStart;
    for (SceneObject* car : traffic) trafficStart.push_back(car->Position());
    auto* driver = police->GetComponent<AiDriver>();
    const double loaded = engine.Time().time;
    while (race->State() == "start") {
      engine.RunFrames(1);
      ASSERT_LT(engine.Time().time - loaded, 20.0) << "no countdown";
      EXPECT_FALSE(driver->Enabled());
    }
    const Vec3 policeStart = police->Position();
    while (!race->StartTime) {
      engine.RunFrames(1);
      ASSERT_LT(engine.Time().time - loaded, 20.0) << "no start signal";
      if (race->StartTime) break;
      EXPECT_FALSE(driver->Enabled());
      ASSERT_LT(glm::distance(police->Position(), policeStart), 0.01f) << "the police left before Go!";
    }
    for (size_t i = 0; i < traffic.size(); ++i)
      EXPECT_GT(glm::distance(traffic[i]->Position(), trafficStart[i]), 8.0f) << traffic[i]->Name();
    // From "Go!" it drives, and it is chasing a car of the race well within the first lap.
    const double go = engine.Time().time;
    while (!InList(pursuit->cars, pursuit->Target.Get())) {
      engine.RunFrames(1);
      ASSERT_LT(engine.Time().time - go, 30.0) << "no chase within half a minute of the start";
    }
    EXPECT_TRUE(driver->Enabled());
    engine.RunFrames(600);
    EXPECT_GT(glm::distance(police->Position(), policeStart), 40.0f) << "the police does not drive";
  }
  EXPECT_EQ(targetKinds.size(), 2u);  // some tracks chase only the player, some everyone
  EXPECT_GE(tracksWithTraffic, 2);
}

}  // namespace
}  // namespace gr
