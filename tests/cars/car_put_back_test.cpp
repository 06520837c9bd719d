// CarPutBack on a real track: an AI, police, traffic or finished car that ends up below the
// ground, outside the barriers or on its roof is back on the road at its progress point, facing
// along the route, within a few seconds; the player's car is left to the respawn button.
#include "cars/car_put_back.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cars/pursuit.hpp"
#include "cars/respawn_point_car.hpp"
#include "content/content.hpp"
#include "content/geometry/track_geometry.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

constexpr const char* kTrack = "SceneDesert";

class PutBack : public ::testing::Test {
 protected:
  // A race of four with the police and the traffic out, a few seconds after the start.
  void SetUp() override {
    EngineOptions options;
    options.settingsPath = ":memory:";
    engine_ = std::make_unique<Engine>(options);
    RegisterContent(*engine_);
    RaceManager::PlayerCarModel = CarModel::Vaz2107;
    RaceManager::PlayerCarColor = CarColor::Red;
    RaceManager::LapCount = 3;
    RaceManager::RacersCount = 4;
    RaceManager::IsPursuitOn = true;
    ASSERT_TRUE(engine_->LoadSceneNow(kTrack));
    race_ = FindRaceManager(*engine_->CurrentScene());
    ASSERT_NE(race_, nullptr);
    geometry_ = LoadTrackGeometry(kTrack);
    for (int i = 0; i < 60 * 12 && !race_->StartTime; ++i) engine_->RunFrames(1);
    ASSERT_TRUE(race_->StartTime);
    engine_->RunFrames(60 * 4);
  }

  Scene& S() { return *engine_->CurrentScene(); }
  SceneObject* Traffic() {
    for (SceneObject* o : S().AllObjects())
      if (auto* spawn = o->GetComponent<RespawnPointCar>(); spawn && spawn->car) return spawn->car.Get();
    return nullptr;
  }
  // Puts `car` somewhere it is lost, at rest.
  void Lose(SceneObject* car, const std::string& how) {
    const RoutePoint p = car->GetComponent<RouteTracker>()->ProgressPoint();
    const Vec3 right = glm::normalize(glm::cross(p.direction, kWorldUp));
    auto* body = car->GetComponent<RigidBody>();
    body->SetKinematic(true);
    if (how == "below the ground") {
      car->SetPositionAndRotation(p.position - Vec3(0.0f, 25.0f, 0.0f), LookRotation(p.direction));
    } else if (how == "outside the barriers") {
      const float out = geometry_->Data().BarrierOffset() + 6.0f;
      car->SetPositionAndRotation(p.position + right * out + Vec3(0.0f, 0.5f, 0.0f), LookRotation(right));
    } else {  // on its roof, on the road
      car->SetPositionAndRotation(p.position + Vec3(0.0f, 1.8f, 0.0f),
                                  LookRotation(p.direction) * AngleAxis(180.0f, kForward));
    }
    body->SetKinematic(false);
  }

  std::unique_ptr<Engine> engine_;
  RaceManager* race_ = nullptr;
  std::shared_ptr<const TrackGeometry> geometry_;
};

// Within a few seconds the car is back on the road at its progress point, upright and facing
// along the route, and counted once.
void ExpectBackOnTheRoad(Engine& engine, SceneObject* car, float lateral) {
  auto* putBack = car->GetComponent<CarPutBack>();
  ASSERT_NE(putBack, nullptr);
  const int before = putBack->PutBacks();
  int frames = 0;
  while (putBack->PutBacks() == before && frames < 60 * 5) {
    engine.RunFrames(1);
    ++frames;
  }
  ASSERT_EQ(putBack->PutBacks(), before + 1) << "not put back within five seconds";
  EXPECT_GE(frames, 60 * 2 - 30) << "put back before it had been lost for two seconds";
  engine.RunFrames(30);  // it settles on the road
  const RoutePoint p = car->GetComponent<RouteTracker>()->ProgressPoint();
  const Vec3 at = car->Position();
  EXPECT_NEAR(glm::length(Vec2(at.x - p.position.x, at.z - p.position.z)), lateral, 1.5f);
  EXPECT_NEAR(at.y, p.position.y, 0.5f) << "not on the road";
  EXPECT_GT(car->Up().y, 0.9f);
  EXPECT_GT(glm::dot(car->Forward(), p.direction), 0.9f) << "not facing along the route";
  EXPECT_EQ(putBack->PutBacks(), before + 1) << "put back again straight away";
}

TEST_F(PutBack, LostCarsOfEveryKindComeBack) {
  struct Case {
    const char* who;
    const char* how;
  };
  const Case cases[] = {{"opponent", "below the ground"},   {"opponent", "outside the barriers"},
                        {"opponent", "on its roof"},        {"police", "below the ground"},
                        {"police", "outside the barriers"}, {"traffic", "below the ground"},
                        {"traffic", "on its roof"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.who, c.how));
    SceneObject* car = std::string(c.who) == "opponent" ? race_->Opponents[1].Get()
                       : std::string(c.who) == "police" ? S().Find("Police")
                                                        : Traffic();
    ASSERT_NE(car, nullptr);
    Lose(car, c.how);
    ExpectBackOnTheRoad(*engine_, car, 0.0f);
  }
}

TEST_F(PutBack, AFinishedCarComesBackToTheRoadsEdge) {
  SceneObject* car = race_->Opponents[0].Get();
  // Its laps done: the lap counter takes its drivers away and it coasts on.
  car->GetComponent<LapCounter>()->TrackedPathAngle = 360.0f * 3.5f;
  engine_->RunFrames(2);
  ASSERT_TRUE(car->GetComponent<LapCounter>()->Finished());
  Lose(car, "below the ground");
  ExpectBackOnTheRoad(*engine_, car, geometry_->Data().BarrierOffset() - 2.5f);
}

TEST_F(PutBack, TheDriversOwnCarIsLeftToTheRespawnButton) {
  SceneObject* player = race_->Player.Get();
  ASSERT_NE(player, nullptr);
  Lose(player, "below the ground");
  engine_->RunFrames(60 * 6);
  EXPECT_LT(player->Position().y, player->GetComponent<RouteTracker>()->ProgressPoint().position.y - 10.0f);
  auto* putBack = player->GetComponent<CarPutBack>();
  EXPECT_TRUE(putBack == nullptr || putBack->PutBacks() == 0);
  EXPECT_TRUE(race_->RespawnButton->ActiveSelf()) << "the player is offered the respawn";
}

TEST_F(PutBack, AShortTripOffTheRoadIsNotCounted) {
  SceneObject* car = race_->Opponents[1].Get();
  auto* putBack = car->GetComponent<CarPutBack>();
  ASSERT_NE(putBack, nullptr);
  Lose(car, "outside the barriers");
  engine_->RunFrames(60);
  EXPECT_TRUE(putBack->Lost());
  // Back on the road by other means (another car's push, say) before two seconds are up.
  const RoutePoint p = car->GetComponent<RouteTracker>()->ProgressPoint();
  car->SetPositionAndRotation(p.position + Vec3(0.0f, 0.3f, 0.0f), LookRotation(p.direction));
  engine_->RunFrames(60 * 3);
  EXPECT_FALSE(putBack->Lost());
  EXPECT_EQ(putBack->PutBacks(), 0);
}

}  // namespace
}  // namespace gr
