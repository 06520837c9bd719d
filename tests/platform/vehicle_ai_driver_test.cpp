// The AI driver's pieces: the racing line, following and passing, the character and its draw, the
// reaction at the start, the catch-up, and a pursuer chasing along the road.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/random.hpp"
#include "platform/vehicle/racing_line.hpp"
#include "platform/vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

// A long oval: two 600 m straights joined by half circles of 70 m, driven anticlockwise from the
// start of the first straight (along +Z).
std::vector<Vec3> LongOval() {
  std::vector<Vec3> p;
  for (float z = 0.0f; z < 600.0f; z += 50.0f) p.push_back({0, 0, z});
  for (int i = 0; i <= 6; ++i) {
    const float a = glm::pi<float>() * static_cast<float>(i) / 6.0f;
    p.push_back({70.0f - 70.0f * std::cos(a), 0, 600.0f + 70.0f * std::sin(a)});
  }
  for (float z = 600.0f - 50.0f; z > 0.0f; z -= 50.0f) p.push_back({140, 0, z});
  for (int i = 0; i <= 6; ++i) {
    const float a = glm::pi<float>() * static_cast<float>(i) / 6.0f;
    p.push_back({70.0f + 70.0f * std::cos(a), 0, -70.0f * std::sin(a)});
  }
  return p;
}

// The signed offset of `car` across the road from the route's curve, at its tracker's progress.
float LateralOf(const VehicleWorld::Car& car) {
  const RoutePoint p = car.tracker->ProgressPoint();
  return glm::dot(car.object->Position() - p.position, RouteRight(p.direction));
}

// True when two cars' bodies (boxes about 1.7 x 4.2 m) overlap, seen from the first one.
bool Touching(const SceneObject& a, const SceneObject& b) {
  const Vec3 d = b.Position() - a.Position();
  return std::fabs(glm::dot(d, a.Forward())) < 4.2f && std::fabs(glm::dot(d, a.Right())) < 1.62f;
}

// A car that keeps to one lane at one speed, on its own simple steering, for the AI to meet.
class LaneKeeper : public Component {
 public:
  float lateral = 0.0f;
  float speed = 15.0f;
  void Update() override {
    auto* drive = Owner().GetComponent<VehicleDrive>();
    auto* tracker = Owner().GetComponent<RouteTracker>();
    if (!drive || !tracker || !tracker->Route()) return;
    const RoutePoint p = tracker->Route()->PointAt(tracker->Progress() + 12.0f);
    const Vec3 aim = p.position + RouteRight(p.direction) * lateral;
    const Vec3 local = glm::inverse(Owner().Rotation()) * (aim - Owner().Position());
    const float steer = std::clamp(std::atan2(local.x, local.z) * 2.5f, -1.0f, 1.0f);
    const float v = drive->ForwardSpeed();
    drive->Move(steer, std::clamp((speed - v) * 0.3f, 0.0f, 1.0f), v > speed + 1.0f ? -0.3f : 0.0f, 0.0f);
  }
};

VehicleWorld::Car AddLaneKeeper(VehicleWorld& w, const std::string& name, float distance, float lateral,
                                float speed) {
  auto car = w.AddCarOnRoute(name, distance, lateral, VehicleTuning{}, false);
  auto* keeper = car.object->AddComponent<LaneKeeper>();
  keeper->lateral = lateral;
  keeper->speed = speed;
  return car;
}

TEST(RacingLine, StaysInsideTheRoadAndCutsTheApexes) {
  VehicleWorld w;
  WaypointRoute* route = w.AddRoute();
  const RacingLine& line = RacingLine::Of(*route);
  EXPECT_EQ(&line, &RacingLine::Of(*route)) << "made once per route";
  const float bound = test::kRoadHalfWidth - RacingLine::kEdgeMargin;
  const float length = route->Length();
  float sharpest = 0.0f, sharpestAt = 0.0f, lineSharpest = 0.0f;
  for (float d = 0.0f; d < length; d += 0.5f) {
    EXPECT_LE(std::fabs(line.Offset(d)), bound + 1e-3f) << d;
    if (route->CurvatureAt(d) > sharpest) {
      sharpest = route->CurvatureAt(d);
      sharpestAt = d;
    }
    lineSharpest = std::max(lineSharpest, std::fabs(line.Curvature(d)));
  }
  // The tightest bend: the line runs on its inside (the side it turns to), and bends less.
  const Vec3 before = route->PointAt(sharpestAt - 5.0f).direction,
             after = route->PointAt(sharpestAt + 5.0f).direction;
  const float turnsRight = before.z * after.x - before.x * after.z;
  EXPECT_GT(line.Offset(sharpestAt) * turnsRight, 0.0f) << "apex on the inside";
  EXPECT_GT(std::fabs(line.Offset(sharpestAt)), 0.5f * bound);
  EXPECT_LT(lineSharpest, 0.8f * sharpest) << "the line straightens the bends";
  // Braking: slower before the hairpin than on the straight far from it.
  EXPECT_LT(line.SpeedLimitAhead(sharpestAt - 30.0f, 60.0f, 9.0f, 6.0f),
            line.SpeedLimitAhead(sharpestAt - 30.0f, 5.0f, 9.0f, 6.0f) + 1e-3f);

  // Without a width the line is the centre; a new width makes a new line.
  route->roadHalfWidth = 0.0f;
  const RacingLine& centre = RacingLine::Of(*route);
  for (float d = 0.0f; d < length; d += 7.0f) EXPECT_EQ(centre.Offset(d), 0.0f);
}

TEST(AiDriver, HoldsBackBehindASlowerCarAndPassesOnTheSideWithRoom) {
  struct Case {
    const char* what;
    float roadHalfWidth;
    std::vector<float> slowLanes;  // lateral offsets of the slow cars, side by side
    int passSide;                  // -1 left, +1 right, 0 it cannot pass
  };
  const Case cases[] = {
      {"slow car on the right: passes on the left", 7.0f, {3.0f}, -1},
      {"slow car on the left: passes on the right", 7.0f, {-3.0f}, 1},
      {"two abreast on a narrow road: holds back", 5.0f, {-1.6f, 1.6f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VehicleWorld w;
    w.AddGround();
    w.AddRoute(LongOval())->roadHalfWidth = c.roadHalfWidth;
    std::vector<VehicleWorld::Car> slow;
    for (size_t i = 0; i < c.slowLanes.size(); ++i)
      slow.push_back(AddLaneKeeper(w, "Slow" + std::to_string(i), 70.0f, c.slowLanes[i], 15.0f));
    VehicleTuning fastTuning;
    auto fast = w.AddCarOnRoute("Fast", 10.0f, 0.0f, fastTuning, true);
    fast.ai->speedFactor = 0.9f;
    bool touched = false, passed = false;
    float sideWhenLevel = 0.0f, closest = 1e9f;
    for (int frame = 0; frame < 60 * 25; ++frame) {
      w.Run(1);
      for (const auto& s : slow) {
        touched = touched || Touching(*fast.object, *s.object) || Touching(*s.object, *fast.object);
        const float ahead = s.tracker->Progress() - fast.tracker->Progress();
        if (std::fabs(ahead) < 2.0f) sideWhenLevel = LateralOf(fast) - LateralOf(s);
        if (ahead > 0.0f)
          closest = std::min(closest, glm::distance(fast.object->Position(), s.object->Position()));
        if (ahead < -10.0f) passed = true;
      }
    }
    EXPECT_FALSE(touched);
    if (c.passSide != 0) {
      EXPECT_TRUE(passed);
      EXPECT_GT(sideWhenLevel * static_cast<float>(c.passSide), 2.0f) << "alongside with room to spare";
    } else {
      EXPECT_FALSE(passed);
      EXPECT_GT(closest, 6.0f) << "keeps its distance behind";
      EXPECT_NEAR(fast.drive->ForwardSpeed(), 15.0f, 2.0f) << "at the pace of the cars ahead";
    }
  }
}

TEST(DriverCharacter, DrawnWithinTheRangesTheSameForTheSameSeed) {
  const DriverCharacterRanges ranges;
  auto draw = [&](uint64_t seed) {
    Random::Seed(seed);
    std::vector<DriverCharacter> field;
    for (int i = 0; i < 11; ++i) field.push_back(ranges.Draw());
    return field;
  };
  const std::vector<DriverCharacter> a = draw(7), b = draw(7), c = draw(8);
  auto within = [](float v, const TraitRange& r) { return v >= r.low && v <= r.high; };
  bool allSame = true, sameAsOtherSeed = true;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(within(a[i].pace, ranges.pace) && within(a[i].cornering, ranges.cornering) &&
                within(a[i].braking, ranges.braking) && within(a[i].aggression, ranges.aggression) &&
                within(a[i].reaction, ranges.reaction) && within(a[i].formSwing, ranges.formSwing) &&
                within(a[i].formPeriod, ranges.formPeriod) &&
                within(a[i].mistakeChance, ranges.mistakeChance))
        << i;
    EXPECT_EQ(a[i].pace, b[i].pace);
    EXPECT_EQ(a[i].aggression, b[i].aggression);
    EXPECT_EQ(a[i].mistakeSeed, b[i].mistakeSeed);
    allSame = allSame && a[i].pace == a[0].pace;
    sameAsOtherSeed = sameAsOtherSeed && a[i].pace == c[i].pace;
  }
  EXPECT_FALSE(allSame) << "the field differs";
  EXPECT_FALSE(sameAsOtherSeed);
  // The form swings about 1 within its share.
  const DriverCharacter& d = a[0];
  for (float t = 0.0f; t < 200.0f; t += 3.0f) EXPECT_LE(std::fabs(d.Form(t) - 1.0f), d.formSwing + 1e-6f);
}

TEST(AiDriver, MovesOffOnlyAfterItsReaction) {
  for (const float reaction : {0.0f, 0.4f}) {
    SCOPED_TRACE(reaction);
    VehicleWorld w;
    w.AddGround();
    w.AddRoute(LongOval());
    auto car = w.AddCarOnRoute("Car", 10.0f, 0.0f, VehicleTuning{}, false);
    w.Run(30);  // settled on its wheels
    const Vec3 start = car.object->Position();
    car.ai->character.reaction = reaction;
    car.ai->SetEnabled(true);
    w.Run(1);  // it starts
    w.Run(static_cast<int64_t>(std::lround((reaction - 0.1f) * 60.0f)));
    if (reaction > 0.0f) {
      EXPECT_LT(glm::distance(car.object->Position(), start), 0.05f) << "still waiting";
    }
    w.Run(45);
    EXPECT_GT(glm::distance(car.object->Position(), start), 0.3f) << "away";
  }
}

TEST(CatchUp, BoundedAndSwitchable) {
  CatchUp c;
  c.ease = 0.05f;
  c.push = 0.04f;
  c.from = 50.0f;
  c.full = 250.0f;
  struct Case {
    float ahead, factor;
  };
  for (const Case& k : {Case{0.0f, 1.0f}, Case{50.0f, 1.0f}, Case{-50.0f, 1.0f}, Case{150.0f, 0.975f},
                        Case{250.0f, 0.95f}, Case{5000.0f, 0.95f}, Case{-150.0f, 1.02f}, Case{-250.0f, 1.04f},
                        Case{-1e9f, 1.04f}, Case{NAN, 1.0f}, Case{INFINITY, 1.0f}})
    EXPECT_NEAR(c.Factor(k.ahead), k.factor, 1e-5f) << k.ahead;
  c.ease = 0.9f;  // out of bounds: held to half the pace at most
  EXPECT_GE(c.Factor(1e6f), 0.5f);
  c.enabled = false;
  for (const float d : {-1000.0f, 0.0f, 1000.0f}) EXPECT_EQ(c.Factor(d), 1.0f);
}

TEST(AiDriver, CatchUpActsOnTheDistanceAlongTheRoadToItsReference) {
  VehicleWorld w;
  w.AddGround();
  WaypointRoute* route = w.AddRoute(LongOval());
  const float length = route->Length();
  // The reference just before the loop's start, the driver 250 m on: its tracker counts from 0,
  // the reference's from nearly a lap, and still the driver is 250 m ahead, not a lap behind.
  auto reference = w.AddCarOnRoute("Player", length - 20.0f, 0.0f, VehicleTuning{}, false);
  auto car = w.AddCarOnRoute("Car", 230.0f, 0.0f, VehicleTuning{}, true);
  car.ai->catchUp.from = 30.0f;
  car.ai->catchUp.full = 200.0f;
  car.ai->catchUpReference = reference.object;
  w.Run(3);
  EXPECT_NEAR(car.ai->CatchUpFactor(), 1.0f - car.ai->catchUp.ease, 1e-4f);
  car.ai->catchUp.enabled = false;
  w.Run(1);
  EXPECT_EQ(car.ai->CatchUpFactor(), 1.0f);
  car.ai->catchUp.enabled = true;
  car.ai->catchUpReference = nullptr;
  w.Run(1);
  EXPECT_EQ(car.ai->CatchUpFactor(), 1.0f) << "no reference, no catch-up";
}

TEST(AiDriver, APursuerChasesAlongTheRoadAndAroundOtherCars) {
  VehicleWorld w;
  w.AddGround();
  WaypointRoute* route = w.AddRoute();  // the test loop: a hairpin, an S, a sweep
  auto chased = w.AddCarOnRoute("Chased", 120.0f, 0.0f, VehicleTuning{}, true);
  chased.ai->speedFactor = 0.25f;
  auto traffic = AddLaneKeeper(w, "Traffic", 60.0f, 0.0f, 10.0f);
  auto police = w.AddCarOnRoute("Police", 10.0f, 0.0f, VehicleTuning{}, true);
  police.ai->SetTarget(chased.object);
  float widest = 0.0f, closest = 1e9f;
  bool touchedTraffic = false;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    w.Run(1);
    widest = std::max(widest, std::fabs(LateralOf(police)));
    closest = std::min(closest, glm::distance(police.object->Position(), chased.object->Position()));
    touchedTraffic = touchedTraffic || Touching(*police.object, *traffic.object) ||
                     Touching(*traffic.object, *police.object);
  }
  EXPECT_LT(widest, route->roadHalfWidth + 0.5f) << "on the road, not across the infield";
  EXPECT_LT(closest, 10.0f) << "it catches up";
  EXPECT_FALSE(touchedTraffic);
}

}  // namespace
}  // namespace gr
