// Nothing leaves the world on the real track scenes: a car driven flat out into the barriers, at
// every angle, on a straight and on the outside of the tightest bend, stays between them and on
// the road; and there is ground under every place, with the road on top of it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "cars/emergency_reverse_movement.hpp"
#include "content/content.hpp"
#include "content/data/car_data.hpp"
#include "content/geometry/track_geometry.hpp"
#include "content/geometry/track_road.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Full throttle, the wheel turned towards the wall: what a player pinned to a barrier does.
class FloorIt : public Component {
 public:
  float steer = 0.0f;
  void Update() override {
    if (auto* d = gameObject().GetComponent<VehicleDrive>()) d->Move(steer, 1.0f, 0.0f, 0.0f);
  }
};

// Where on the lap to crash: the straightest stretch and the tightest bend.
struct Spot {
  const char* name;
  float distance;
  float side;  // +1 the right barrier, -1 the left
};

float TurnAt(const TrackGeometry& g, float d) {
  const Vec3 a = g.At(d - 15.0f).direction, b = g.At(d + 15.0f).direction;
  // Positive when the road bends right (clockwise seen from above).
  return a.z * b.x - a.x * b.z;
}

// How far the road rises or falls round `d`: slopes and crests throw fast cars into the air,
// which is another matter than the barriers.
float HillAt(const TrackGeometry& g, float d) {
  float worst = 0.0f;
  for (float k = -40.0f; k <= 40.0f; k += 5.0f)
    worst = std::max(worst, std::fabs(g.At(d + k).position.y - g.At(d).position.y));
  return worst;
}

std::vector<Spot> SpotsOf(const TrackGeometry& g) {
  float straight = 0.0f, straightScore = 1e9f, bend = 0.0f, bendTurn = 0.0f;
  for (float d = 0.0f; d < g.Length(); d += 5.0f) {
    const float t = TurnAt(g, d), hill = HillAt(g, d);
    if (std::fabs(t) + 0.1f * hill < straightScore) straightScore = std::fabs(t) + 0.1f * hill, straight = d;
    if (hill < 1.0f && std::fabs(t) > std::fabs(bendTurn)) bendTurn = t, bend = d;
  }
  // A bend to the left throws the car at the right barrier, and the other way round.
  const float outside = bendTurn < 0.0f ? 1.0f : -1.0f;
  return {{"straight right", straight, 1.0f},
          {"straight left", straight, -1.0f},
          {"outside of the tightest bend", bend - 20.0f, outside}};
}

class TrackBounds : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    EngineOptions options;
    options.settingsPath = ":memory:";
    engine_ = std::make_unique<Engine>(options);
    RegisterContent(*engine_);
    RaceRequest request;
    request.scene = GetParam();
    request.racers = 1;
    ApplyRaceSettings(request);
    ASSERT_TRUE(engine_->LoadSceneNow(GetParam()));
    race_ = FindRaceManager(*engine_->CurrentScene());
    ASSERT_NE(race_, nullptr);
    geometry_ = LoadTrackGeometry(GetParam());
    engine_->RunFrames(2);
    // The track alone: the grid's car, the police and the traffic go.
    for (SceneObject* o : engine_->CurrentScene()->AllObjects())
      if (o->GetComponent<VehicleDrive>() && o != race_->Player.Get()) o->Destroy();
    engine_->RunFrames(1);
  }

  std::unique_ptr<Engine> engine_;
  RaceManager* race_ = nullptr;
  std::shared_ptr<const TrackGeometry> geometry_;
};

TEST_P(TrackBounds, ACarFlatOutIntoTheBarrierStaysInside) {
  Engine& engine = *engine_;
  Scene& scene = *engine.CurrentScene();
  RaceManager* race = race_;
  const TrackGeometry& g = *geometry_;
  const float inside = g.Data().BarrierOffset();

  // The quickest car and the tallest, at their top speed and a quarter above it (downhill, or
  // shoved from behind), the wheel turned towards the wall all the way.
  struct Case {
    float angle;  // degrees between the car's heading and the road
    float speed;  // of the car's top speed
  };
  const Case cases[] = {{5, 1.0f},  {12, 1.0f}, {20, 1.0f},  {30, 1.0f},  {45, 1.0f},
                        {65, 1.0f}, {90, 1.0f}, {12, 1.25f}, {30, 1.25f}, {60, 1.25f}};
  int made = 0;
  for (const CarModel model : {CarModel::Vaz21099, CarModel::Uaz469})
    for (const Spot& spot : SpotsOf(g))
      for (const Case& c : cases) {
        const float speed = c.speed * GameVehicleTuning(model).topSpeed;
        SCOPED_TRACE(fmt::format("{} {} at {:.0f} m, {} degrees, {:.0f} km/h", CarModelName(model), spot.name,
                                 spot.distance, c.angle, speed * 3.6f));
        const RouteSample at = g.At(spot.distance);
        // Heading: turned from the road's direction towards the chosen barrier.
        const float a = glm::radians(c.angle);
        const Vec3 heading = glm::normalize(at.direction * std::cos(a) + at.right * spot.side * std::sin(a));
        // About 25 m from the wall along the heading, so that it meets the wall soon and at speed.
        const float gap = std::min(25.0f * std::sin(a), inside - 2.0f);
        const Vec3 start =
            at.position + at.right * (spot.side * (inside - 1.0f - gap)) + Vec3(0.0f, 0.05f, 0.0f);
        SceneObject* car = scene.Instantiate(race->CarTemplates[model == CarModel::Uaz469 ? 4 : 0], start,
                                             LookRotation(heading));
        ASSERT_NE(car, nullptr);
        car->SetName(fmt::format("Crash{}", made++));
        car->GetComponent<AiDriver>()->SetEnabled(false);
        car->RemoveComponent<EmergencyReverseMovement>();
        car->GetComponent<RigidBody>()->SetVelocity(heading * speed);
        car->AddComponent<FloorIt>()->steer = spot.side;

        float nearest = 0.0f, lowest = 1e9f, sharpest = 0.0f, lastAlong = 0.0f, lastTowards = 0.0f;
        auto* body = car->GetComponent<RigidBody>();
        for (int frame = 0; frame < 240; ++frame) {
          engine.RunFrames(1);
          // The chassis' centre: a car on its side has its origin beside its body.
          const Vec3 p = car->TransformPoint(GameVehicleTuning(model).ChassisCenter());
          TrackGeometry::Nearest n = g.NearestRoute(p.x, p.z, inside + 40.0f);
          ASSERT_GE(n.sample, 0) << "thrown far from the road, frame " << frame;
          nearest = std::max(nearest, n.lateral);
          lowest =
              std::min(lowest, car->Position().y - g.Samples()[static_cast<size_t>(n.sample)].position.y);
          // Sliding along the wall (against it, hardly moving towards it) the car keeps its speed
          // along the road from one frame to the next.
          const RouteSample& here = g.Samples()[static_cast<size_t>(n.sample)];
          const float along = glm::dot(body->Velocity(), here.direction);
          const float towards = glm::dot(body->Velocity(), here.right * spot.side);
          if (frame > 0 && n.lateral > inside - 1.2f && lastTowards < 1.0f)
            sharpest = std::max(sharpest, lastAlong - along);
          lastAlong = along;
          lastTowards = towards;
        }
        EXPECT_GT(nearest, inside - 2.5f) << "the car never met the barrier";
        // The body is 0.8 m wide each side of its centre: past this it would be inside the barrier.
        EXPECT_LT(nearest, inside - 0.5f) << "the car went into or over the barrier";
        EXPECT_GT(lowest, -0.5f) << "the car sank below the road";
        EXPECT_GT(car->Up().y, 0.5f) << "the car was thrown over";
        EXPECT_LT(sharpest, 2.5f) << "a joint between the wall's pieces caught the car";
        car->Destroy();
        engine.RunFrames(1);
      }
}

TEST_P(TrackBounds, GroundUnderEveryPlaceWithTheRoadOnTop) {
  PhysicsWorld& physics = engine_->CurrentScene()->System<PhysicsWorld>();
  const TrackGeometry& g = *geometry_;
  const float inside = g.Data().BarrierOffset();
  // From barrier to barrier, what a ray from above meets first is the road's surface.
  for (size_t k = 0; k < g.Samples().size(); k += 7) {
    const RouteSample& s = g.Samples()[k];
    for (float lateral : {-inside + 0.2f, -0.5f * inside, 0.0f, 0.5f * inside, inside - 0.2f}) {
      const Vec3 p = s.position + s.right * lateral;
      const auto h = physics.GroundHeight(p.x, p.z, p.y + 30.0f);
      ASSERT_TRUE(h) << "nothing under the road at " << s.distance << " m";
      // The collider is flat between cross-sections a few metres apart; the samples are a metre apart.
      EXPECT_NEAR(*h, p.y, 0.1f) << "at " << s.distance << " m, " << lateral << " m across";
    }
  }
  // Beside the barriers, where a car thrown over them would come down, the ground is there, as
  // high as it is drawn; further out the net under the ground catches anything.
  const TerrainBuild terrain = BuildTerrain(g);
  auto drawn = [&](float x, float z) {
    const float fx = (x - terrain.origin.x) / terrain.cellSize,
                fz = (z - terrain.origin.y) / terrain.cellSize;
    const int c = static_cast<int>(std::floor(fx)), r = static_cast<int>(std::floor(fz));
    const float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
    auto at = [&](int cc, int rr) { return terrain.heights[static_cast<size_t>(rr * terrain.columns + cc)]; };
    return u >= v ? at(c, r) + u * (at(c + 1, r) - at(c, r)) + v * (at(c + 1, r + 1) - at(c + 1, r))
                  : at(c, r) + v * (at(c, r + 1) - at(c, r)) + u * (at(c + 1, r + 1) - at(c, r + 1));
  };
  int checked = 0;
  for (size_t k = 0; k < g.Samples().size(); k += 7) {
    const RouteSample& s = g.Samples()[k];
    for (float side : {-1.0f, 1.0f})
      for (float behind : {2.0f, 8.0f, 14.0f}) {
        const Vec3 p = s.position + s.right * (side * (inside + behind));
        // Only where this stretch of road is the nearest.
        const TrackGeometry::Nearest n = g.NearestRoute(p.x, p.z, inside + behind + 5.0f);
        if (n.sample < 0 ||
            std::fabs(g.Samples()[static_cast<size_t>(n.sample)].distance - s.distance) > 20.0f)
          continue;
        const auto h = physics.GroundHeight(p.x, p.z, p.y + 30.0f);
        ASSERT_TRUE(h) << "nothing under " << s.distance << " m, " << behind << " m behind the barrier";
        // The verge follows the drawn ground in straight pieces: within a hand's breadth or two.
        EXPECT_NEAR(*h, drawn(p.x, p.z), 0.5f) << s.distance << " m, " << behind << " m behind the barrier";
        ++checked;
      }
  }
  EXPECT_GT(checked, 200);
  const Vec2 far = terrain.origin + Vec2(1.0f);
  EXPECT_TRUE(physics.GroundHeight(far.x, far.y)) << "the net lies under the whole ground";
}

INSTANTIATE_TEST_SUITE_P(EightTracks, TrackBounds, ::testing::ValuesIn(TrackSceneNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace gr
