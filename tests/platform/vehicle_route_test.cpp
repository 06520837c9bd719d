// WaypointRoute, RouteTracker and the AI driving laps of the test loop.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

std::vector<Vec3> Circle(float radius, int n) {
  std::vector<Vec3> pts;
  for (int i = 0; i < n; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
    pts.emplace_back(radius * std::sin(a), 0.0f, radius * std::cos(a));
  }
  return pts;
}

TEST(WaypointRoute, CircleThroughWaypoints) {
  VehicleWorld w;
  WaypointRoute* route = w.AddRoute(Circle(50.0f, 16));
  EXPECT_NEAR(route->Length(), glm::two_pi<float>() * 50.0f, 0.01f * glm::two_pi<float>() * 50.0f);
  for (float d : {0.0f, 37.0f, 120.5f, 250.0f}) {
    const RoutePoint p = route->PointAt(d);
    EXPECT_NEAR(glm::length(p.position), 50.0f, 0.6f) << d;
    EXPECT_NEAR(glm::dot(p.direction, glm::normalize(p.position)), 0.0f, 0.02f) << "tangent at " << d;
    EXPECT_NEAR(glm::length(p.direction), 1.0f, 1e-4f);
    EXPECT_NEAR(route->CurvatureAt(d), 1.0f / 50.0f, 0.004f) << d;
  }
  // The first waypoint is distance 0 and the loop wraps both ways.
  EXPECT_NEAR(glm::length(route->PointAt(0).position - Vec3(0, 0, 50)), 0.0f, 1e-3f);
  const float L = route->Length();
  EXPECT_NEAR(glm::length(route->PointAt(-10.0f).position - route->PointAt(L - 10.0f).position), 0.0f, 1e-2f);
  EXPECT_NEAR(glm::length(route->PointAt(3 * L + 5.0f).position - route->PointAt(5.0f).position), 0.0f,
              1e-2f);
  // Travel is in waypoint order: from (0,0,50) towards the next waypoint on +X.
  EXPECT_GT(route->PointAt(0).direction.x, 0.9f);
}

TEST(WaypointRoute, DegenerateRoutesDoNotBreak) {
  VehicleWorld w;
  SceneObject* empty = w.GetScene().CreateObject("Empty");
  empty->SetPosition(Vec3(3, 0, 4));
  auto* none = empty->AddComponent<WaypointRoute>();
  EXPECT_EQ(none->Length(), 0.0f);
  EXPECT_EQ(none->PointAt(12.0f).position, Vec3(3, 0, 4));
  EXPECT_EQ(none->NearestDistance(Vec3(1, 2, 3)), 0.0f);
  // Repeated waypoints count once; two distinct ones make a there-and-back loop.
  WaypointRoute* two = w.AddRoute({{0, 0, 0}, {0, 0, 0}, {0, 0, 40}});
  EXPECT_GT(two->Length(), 75.0f);
  EXPECT_LT(two->Length(), 100.0f);
}

TEST(WaypointRoute, WindowedSearchDoesNotJumpWhereTheLoopPassesNearItself) {
  // A hairpin: the way out runs 8 m beside the way in.
  VehicleWorld w;
  WaypointRoute* route =
      w.AddRoute({{0, 0, 0}, {0, 0, 100}, {4, 0, 108}, {8, 0, 100}, {8, 0, 0}, {4, 0, -8}});
  const float inbound = route->NearestDistance(Vec3(0, 0, 50));
  const Vec3 between(4.5f, 0, 50);  // a car drifting wide on the way in, nearer the way out
  const float global = route->NearestDistance(between);
  EXPECT_GT(std::fabs(global - inbound), 50.0f) << "the whole-loop search takes the other leg";
  const float windowed = route->NearestDistance(between, inbound, 10.0f, 20.0f);
  EXPECT_NEAR(windowed, inbound, 1.0f) << "the windowed one stays on this leg";
  // Counted like `from`: past the end of the loop it keeps counting up.
  const float L = route->Length();
  const float next = route->NearestDistance(Vec3(0, 0, 52), inbound + 2 * L, 10.0f, 20.0f);
  EXPECT_NEAR(next, inbound + 2 * L + 2.0f, 0.5f);
}

TEST(WaypointRoute, NearestSearchIsTheSameAsTryingEverySegment) {
  // A long wiggly loop that passes near itself, with a hill: about 2 km of 1 m segments.
  VehicleWorld w;
  std::vector<Vec3> pts;
  for (int i = 0; i < 120; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 120.0f;
    const float r = 300.0f + 60.0f * std::sin(7.0f * a);
    pts.emplace_back(r * std::sin(a), 20.0f * std::sin(3.0f * a), r * std::cos(a));
  }
  WaypointRoute* route = w.AddRoute(pts);
  const std::vector<Vec3>& s = route->Samples();
  const size_t n = s.size();
  const float spacing = route->Length() / static_cast<float>(n);
  // Every segment of the window, in order, the first at the least distance.
  auto everySegment = [&](const Vec3& p, float from, float back, float ahead) {
    const long k0 = static_cast<long>(std::floor((from - back) / spacing));
    const long k1 =
        std::min(static_cast<long>(std::ceil((from + ahead) / spacing)), k0 + static_cast<long>(n));
    long bestK = k0;
    float bestT = 0.0f, bestD2 = INFINITY;
    for (long k = k0; k < k1; ++k) {
      const size_t i =
          static_cast<size_t>(((k % static_cast<long>(n)) + static_cast<long>(n)) % static_cast<long>(n));
      const Vec3 a = s[i], ab = s[(i + 1) % n] - a, ap = p - a;
      const float len2 = glm::dot(ab, ab);
      const float t = len2 > 0.0f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
      const Vec3 off = ap - t * ab;
      if (glm::dot(off, off) < bestD2) {
        bestD2 = glm::dot(off, off);
        bestK = k;
        bestT = t;
      }
    }
    return std::clamp((static_cast<float>(bestK) + bestT) * spacing, from - back, from + ahead);
  };
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  const float L = route->Length();
  for (int trial = 0; trial < 400; ++trial) {
    // On the road, off to the side, far out in the fields, high above, and on the sample points.
    const float along = next() * L;
    Vec3 p = route->PointAt(along).position;
    if (trial % 4 == 1) p += Vec3(next() * 40.0f - 20.0f, 0.0f, next() * 40.0f - 20.0f);
    if (trial % 4 == 2) p = Vec3(next() * 2000.0f - 1000.0f, next() * 50.0f, next() * 2000.0f - 1000.0f);
    if (trial % 4 == 3) p = s[static_cast<size_t>(next() * static_cast<float>(n)) % n];
    EXPECT_EQ(route->NearestDistance(p, 0.0f, 0.0f, L), everySegment(p, 0.0f, 0.0f, L)) << trial;
    // Windows: a car's, a long one and one past the loop's length, counted on from a later lap.
    const float from = along + L * static_cast<float>(trial % 3);
    EXPECT_EQ(route->NearestDistance(p, from, 6.0f, 15.0f), everySegment(p, from, 6.0f, 15.0f)) << trial;
    EXPECT_EQ(route->NearestDistance(p, from, 300.0f, 500.0f), everySegment(p, from, 300.0f, 500.0f))
        << trial;
    EXPECT_EQ(route->NearestDistance(p, from, L, L), everySegment(p, from, L, L)) << trial;
  }
}

TEST(RouteTracker, TargetNamedAtStartAndLeadsByLookAhead) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car7", 20.0f, 0.0f, VehicleTuning{}, false);
  car.object->SetName("Renamed");  // renamed after creation, before its components start
  w.Run(1);
  SceneObject* target = w.GetScene().Find("Renamed Waypoint Target");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(w.GetScene().Find("Car7 Waypoint Target"), nullptr);
  EXPECT_EQ(car.tracker->target.Get(), target);
  EXPECT_NEAR(car.tracker->Progress(), 20.0f, 0.5f);
  // At rest the target is lookAheadBase further along the route, facing along it.
  const RoutePoint ahead = w.Route()->PointAt(car.tracker->Progress() + car.tracker->lookAheadBase);
  EXPECT_LT(glm::length(target->Position() - ahead.position), 0.05f);
  EXPECT_GT(glm::dot(target->Forward(), ahead.direction), 0.999f);

  // Driving, the lead grows with speed.
  car.ai->SetEnabled(true);
  w.Run(4 * 60);
  const float speed = glm::length(car.body->Velocity());
  ASSERT_GT(speed, 8.0f);
  const float lead = w.Route()->NearestDistance(target->Position(), car.tracker->Progress(), 0.0f, 100.0f) -
                     car.tracker->Progress();
  EXPECT_NEAR(lead, car.tracker->LookAhead(speed), 1.0f);
  EXPECT_GT(lead, car.tracker->lookAheadBase + 3.0f);
}

TEST(RouteTracker, PresetTargetAndNoRoute) {
  VehicleWorld w;
  w.AddGround();
  WaypointRoute* route = w.AddRoute();
  // A separate tracker object moving a named target for a pursuer: nothing is created.
  SceneObject* named = w.GetScene().CreateObject("WaypointTargetObjectPursuit2107");
  SceneObject* holder = w.GetScene().CreateObject("PursuitTracker");
  holder->SetPosition(route->PointAt(100.0f).position);
  auto* tracker = holder->AddComponent<RouteTracker>();
  tracker->target = named;
  tracker->SetRoute(route);
  // And a tracker with no route yet: it does nothing, but names its target at Start.
  struct {
    SceneObject* object;
  } lonely{w.GetScene().CreateObject("Lonely")};
  lonely.object->SetPosition(Vec3(500, 0, 500));
  auto* idle = lonely.object->AddComponent<RouteTracker>();
  const size_t before = w.GetScene().ObjectCount();
  w.Run(2);
  EXPECT_EQ(w.GetScene().ObjectCount(), before + 1);
  EXPECT_EQ(w.GetScene().Find("PursuitTracker Waypoint Target"), nullptr);
  EXPECT_LT(glm::length(named->Position() - route->PointAt(100.0f + tracker->lookAheadBase).position), 0.6f);
  ASSERT_NE(idle->target.Get(), nullptr);
  EXPECT_EQ(idle->target->Name(), "Lonely Waypoint Target");
  EXPECT_EQ(idle->target->Position(), Vec3(0.0f));
  EXPECT_EQ(idle->ProgressPoint().position, lonely.object->Position());
  // Given a route later, it picks up from where the car is.
  idle->SetRoute(route);
  lonely.object->SetPosition(route->PointAt(200.0f).position);
  w.Run(1);
  EXPECT_NEAR(idle->Progress(), 200.0f, 0.5f);
}

TEST(AiDriver, DrivesThreeLapsOnTheRoad) {
  VehicleWorld w;
  w.AddGround();
  WaypointRoute* route = w.AddRoute();
  auto car = w.AddCarOnRoute("Car0");
  const float L = route->Length();
  float worst = 0.0f, lastProgress = 0.0f, slowestSecond = 1e9f;
  int64_t frames = 0;
  w.Run(1);
  lastProgress = car.tracker->Progress();
  while (car.tracker->Progress() < 3.0f * L && frames < 3 * 60 * 60) {
    w.Run(1);
    ++frames;
    worst = std::max(worst, glm::length(car.object->Position() - car.tracker->ProgressPoint().position));
    ASSERT_GT(car.object->Up().y, 0.8f) << "upright at frame " << frames;
    if (frames % 60 == 0) {
      const float gained = car.tracker->Progress() - lastProgress;
      if (frames > 4 * 60) slowestSecond = std::min(slowestSecond, gained);
      lastProgress = car.tracker->Progress();
    }
  }
  ASSERT_GE(car.tracker->Progress(), 3.0f * L) << "three laps in " << frames << " frames";
  EXPECT_LT(worst, test::kRoadHalfWidth + 1.5f) << "stays on the road";
  EXPECT_GT(slowestSecond, 6.0f) << "progress grows steadily, m per second";
  std::printf(
      "[ info ] 3 laps of %.0f m in %.1f s (avg %.1f m/s), widest %.2f m off the line, slowest second %.1f "
      "m\n",
      L, frames / 60.0, 3.0 * L / (frames / 60.0), worst, slowestSecond);
}

}  // namespace
}  // namespace gr
