// PlayerRespawn: when the respawn button is offered, and how often that is decided.
#include <gtest/gtest.h>

#include "cars/player_respawn.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Checks the respawn rule at two levels: first NeedsRespawn alone, on a table of offsets and
// rotations, then the watch in a running scene, by reading the button at chosen frame numbers. The
// scene tests reach the watch through the static RaceManager::RaceManagerObject, which the fixture
// sets after loading and resets around each test. They alter the car or the references between two
// checks and look at the button just before or at the next one.
TEST(RespawnWatchTest, DistanceAndOrientation) {
  Engine engine;
  engine.RegisterScene("S", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("S"));
  SceneObject* car = engine.CurrentScene()->CreateObject("Car");
  RoutePoint point;
  point.position = {10.0f, 0.0f, 20.0f};
  struct Case {
    // Added to the route point's position, so its length is the car's distance from that point.
    Vec3 offset;
    Quat rotation;
    bool shown;
  };
  const Quat upright(1, 0, 0, 0);
  const Quat onItsSide = AngleAxis(89.0f, Vec3(0, 0, 1));  // up axis just above the horizon
  const Quat flat = AngleAxis(90.0f, Vec3(1, 0, 0));       // up axis on the horizon
  const Quat upsideDown = AngleAxis(180.0f, Vec3(1, 0, 0));
  // The limit is 5 and exactly 5 still passes. The offset {3, 0, 4.01} is about 5.008 long though
  // neither part exceeds 5, so the straight-line distance counts. A tilt of 91 degrees puts up.y
  // at about -0.017, just enough to show the button without any offset.
  const Case cases[] = {
      {{0, 0, 0}, upright, false},
      {{5.0f, 0, 0}, upright, false},
      {{0, 5.0f, 0}, upright, false},
      {{5.01f, 0, 0}, upright, true},
      {{3, 0, 4.01f}, upright, true},
      {{0, 0, 0}, upsideDown, true},
      {{4.9f, 0, 0}, onItsSide, false},
      {{5.1f, 0, 0}, onItsSide, true},
      {{0, 0, 0}, AngleAxis(91.0f, Vec3(1, 0, 0)), true},
  };
  for (const auto& c : cases) {
    car->SetPosition(point.position + c.offset);
    car->SetRotation(c.rotation);
    EXPECT_EQ(PlayerRespawn::NeedsRespawn(point, *car), c.shown)
        << c.offset.x << "," << c.offset.y << "," << c.offset.z << " up.y " << car->Up().y;
  }
  // Exactly horizontal, as far as the rotation can make it.
  car->SetPosition(point.position);
  car->SetRotation(flat);
  // Rounding may leave up.y a hair to either side of zero, so the expected answer is taken from
  // the car's own up vector.
  EXPECT_EQ(PlayerRespawn::NeedsRespawn(point, *car), car->Up().y < 0.0f);
}

// A player car on a straight route, watched through a race controller that does nothing else.
class RespawnWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static state outlives a test, so it is cleared before the scene is built as well as
    // afterwards.
    RaceManager::ResetStaticPart();
    engine.RegisterScene("S", [this](Scene& s) {
      SceneObject* world = s.CreateObject("World");
      race = world->AddComponent<RaceManager>();
      // Switched off, it serves as the holder of the Player and RespawnButton references.
      race->SetEnabled(false);
      SceneObject* waypoints = s.CreateObject("Waypoints");
      for (int i = 0; i < 4; ++i) {
        // The corners run (-100, -100), (-100, 100), (100, 100), (100, -100) in x and z: a square
        // with sides of 200.
        const float x = i < 2 ? -100.0f : 100.0f, z = (i == 0 || i == 3) ? -100.0f : 100.0f;
        s.CreateObject("W" + std::to_string(i), waypoints)->SetPosition({x, 0.0f, z});
      }
      auto* route = waypoints->AddComponent<WaypointRoute>();
      car = s.CreateObject("PlayerCar");
      car->AddComponent<RouteTracker>()->SetRoute(route);
      car->AddComponent<PlayerRespawn>();
      race->Player = car;
      SceneObject* panel = s.CreateObject("RespawnPanel");
      button = s.CreateObject("RespawnButton", panel);
      race->RespawnButton = button;
    });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    // On the route's curve itself, a quarter of the way round.
    const WaypointRoute* route = car->GetComponent<RouteTracker>()->Route();
    // With the distance near zero, the tests below can switch the button by rotation alone.
    car->SetPosition(route->PointAt(0.25f * route->Length()).position);
    RaceManager::RaceManagerObject = race;
  }
  void TearDown() override { RaceManager::ResetStaticPart(); }
  // Takes an absolute frame number, not a number of frames: RunToFrame(150) after frame 1 runs 149
  // more. It does nothing if that frame has already been reached.
  void RunToFrame(int64_t n) {
    while (engine.Time().frameCount < n) engine.Frame(1.0 / 60.0);
  }

  Engine engine;
  RaceManager* race = nullptr;
  SceneObject* car = nullptr;
  SceneObject* button = nullptr;
};

TEST_F(RespawnWatch, ChecksEvery150Frames) {
  RunToFrame(1);
  EXPECT_FALSE(button->ActiveSelf());  // hidden when the watch starts
  RunToFrame(150);
  EXPECT_FALSE(button->ActiveSelf());  // upright on the route
  // Turned over just after the check at frame 150, so the button has to stay hidden until frame
  // 300.
  car->SetRotation(AngleAxis(180.0f, Vec3(0, 0, 1)));
  RunToFrame(299);
  EXPECT_FALSE(button->ActiveSelf());
  RunToFrame(300);
  EXPECT_TRUE(button->ActiveSelf());
  car->SetRotation(Quat(1, 0, 0, 0));
  RunToFrame(449);
  EXPECT_TRUE(button->ActiveSelf());  // kept until the next check
  RunToFrame(450);
  EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(RespawnWatch, MissingPiecesLeaveTheButtonAlone) {
  RunToFrame(1);
  // Upside down, the car would bring the button up at any completed check, so a hidden button
  // means that the check gave up.
  car->SetRotation(AngleAxis(180.0f, Vec3(0, 0, 1)));
  button->SetActive(false);

  race->Player = nullptr;
  RunToFrame(150);
  EXPECT_FALSE(button->ActiveSelf());

  // The player is back, so at frame 300 it is the tracker that is missing.
  race->Player = car;
  car->RemoveComponent<RouteTracker>();
  RunToFrame(300);
  EXPECT_FALSE(button->ActiveSelf());

  race->RespawnButton = nullptr;
  // With no button to read, the run through the check at frame 450 only has to complete.
  RunToFrame(450);
  race->RespawnButton = button;
  RaceManager::RaceManagerObject.Reset();
  RunToFrame(600);
  EXPECT_FALSE(button->ActiveSelf());
}

}  // namespace
}  // namespace gr
