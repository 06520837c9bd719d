// RespawnPointCar: one named car per spawn point, hooked to its look-ahead target once that exists.
#include "cars/respawn_point_car.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {
namespace {

// Builds a "Track" scene with one respawn point for each entry in names, then steps the engine a
// few frames at a time to see when a car appears and when its AI driver gets a target. The scene's
// builder runs on loading, not in SetUp, so a test changes names, trackerOn or withRoute before it
// calls Load(). Loading fills route and points, and the tests follow those pointers to the spawned
// cars.
class RespawnPointCarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carTemplate = Template("Traffic", [this](Scene& s) {
      SceneObject* car = s.CreateObject("Traffic(Clone)");
      car->AddComponent<AiDriver>();
      car->AddComponent<RouteTracker>()->SetEnabled(trackerOn);
      return car;
    });
    engine.RegisterScene("Track", [this](Scene& s) {
      if (withRoute) route = s.CreateObject("Waypoints")->AddComponent<WaypointRoute>();
      for (const char* name : names) {
        SceneObject* point = s.CreateObject("RespawnPoint");
        // The index is the number of points so far, so the first lands at x = 0 and the second at
        // x = 10; this relies on push_back coming last.
        point->SetPosition({10.0f * static_cast<float>(points.size()), 0, 5});
        auto* spawn = point->AddComponent<RespawnPointCar>();
        spawn->CarName = name;
        spawn->CarTemplate = carTemplate;
        points.push_back(spawn);
      }
    });
  }
  void Load() { ASSERT_TRUE(engine.LoadSceneNow("Track")); }
  // Each comparison adds 0 or 1. The whole scene is searched, so a car that its point does not
  // refer to is counted too.
  int CountNamed(const std::string& name) {
    int n = 0;
    for (auto* o : engine.CurrentScene()->AllObjects()) n += o->Name() == name;
    return n;
  }

  Engine engine;
  Template carTemplate;
  // False leaves the tracker on a spawned car switched off, which holds back the waypoint target.
  bool trackerOn = true;
  bool withRoute = true;
  std::vector<const char*> names{"Taxi"};
  WaypointRoute* route = nullptr;
  std::vector<RespawnPointCar*> points;
};

TEST_F(RespawnPointCarTest, SpawnsNamedCarOnTheRouteAndHooksItsTarget) {
  Load();
  engine.RunFrames(1);  // the spawn; the car's tracker has not started yet
  RespawnPointCar* point = points[0];
  ASSERT_TRUE(point->car);
  SceneObject* car = point->car.Get();
  EXPECT_EQ(car->Name(), "Taxi");
  EXPECT_EQ(car->Position(), point->gameObject().Position());
  // The template's builder gives the tracker no route, so this one was supplied after the copy was
  // made.
  EXPECT_EQ(car->GetComponent<RouteTracker>()->Route(), route);
  EXPECT_FALSE(point->initialized);

  engine.RunFrames(1);  // the tracker makes "Taxi Waypoint Target"; the hook-up follows
  EXPECT_TRUE(point->initialized);
  SceneObject* target = car->GetComponent<AiDriver>()->Target();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Name(), "Taxi Waypoint Target");
  EXPECT_EQ(target->Parent(), car);
  EXPECT_EQ(target->Position(), point->gameObject().Position());
}

TEST_F(RespawnPointCarTest, WaitsUntilTheTargetExists) {
  trackerOn = false;
  Load();
  // Far more than the two frames that suffice with a running tracker, so the missing hook-up is
  // not a matter of time.
  engine.RunFrames(20);
  RespawnPointCar* point = points[0];
  SceneObject* car = point->car.Get();
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(point->initialized);
  EXPECT_EQ(car->GetComponent<AiDriver>()->Target(), nullptr);
  EXPECT_EQ(car->GetComponent<AiDriver>()->Enabled(), true);  // the template decides

  car->GetComponent<RouteTracker>()->SetEnabled(true);
  // One frame covers both the making of the target and the hook-up, so the point must still be
  // looking after 20 idle frames.
  engine.RunFrames(1);
  EXPECT_TRUE(point->initialized);
  EXPECT_NE(car->GetComponent<AiDriver>()->Target(), nullptr);
}

TEST_F(RespawnPointCarTest, UniqueNamesGetTheirOwnTargets) {
  names = {"Taxi", "Bus"};
  Load();
  engine.RunFrames(2);
  for (RespawnPointCar* point : points) {
    ASSERT_TRUE(point->initialized);
    // A point hooked to the other car's target would show here as the wrong parent.
    EXPECT_EQ(point->car->GetComponent<AiDriver>()->Target()->Parent(), point->car.Get());
  }
}

TEST_F(RespawnPointCarTest, NeverSpawnsAgainAfterTheCarIsRemoved) {
  Load();
  engine.RunFrames(2);
  SceneObject* target = points[0]->car->GetComponent<AiDriver>()->Target();
  // The Ref turns false once its object is gone, which the raw pointer cannot show.
  Ref<SceneObject> targetRef(target);
  points[0]->car->Destroy();
  engine.RunFrames(30);
  EXPECT_FALSE(points[0]->car);
  EXPECT_FALSE(targetRef);  // went with the car
  // Counting by name also catches a replacement car that the point itself does not hold.
  EXPECT_EQ(CountNamed("Taxi"), 0);
}

TEST_F(RespawnPointCarTest, FailedCopyOrMissingRouteSpawnsNothing) {
  engine.RegisterScene("Failing", [this](Scene& s) {
    // Every copy fails in this scene, while the route is present, so the failed copy alone
    // explains the missing car.
    s.SetCopyFailure([](const Template&) { return true; });
    s.CreateObject("Waypoints")->AddComponent<WaypointRoute>();
    auto* spawn = s.CreateObject("RespawnPoint")->AddComponent<RespawnPointCar>();
    spawn->CarName = "Taxi";
    spawn->CarTemplate = carTemplate;
    points.push_back(spawn);
  });
  ASSERT_TRUE(engine.LoadSceneNow("Failing"));
  engine.RunFrames(5);
  EXPECT_FALSE(points[0]->car);
  EXPECT_FALSE(points[0]->initialized);

  // Loading appends to points, so without this points[0] would still be the one from the "Failing"
  // scene.
  points.clear();
  withRoute = false;
  // Emptied so that the message checked below can only come from the load that follows.
  Log::Clear();
  Load();
  engine.RunFrames(5);
  EXPECT_FALSE(points[0]->car);
  EXPECT_EQ(CountNamed("Taxi"), 0);
  EXPECT_TRUE(Log::Contains("RespawnPointCar Taxi: no route \"Waypoints\" in the scene; no car spawned"));
}

}  // namespace
}  // namespace gr
