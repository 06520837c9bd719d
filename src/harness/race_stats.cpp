/*
 * Measures a race frame by frame and turns the counts into a report, as text or JSON. Nothing is
 * gathered until the race has a start time; the first frame after that fixes the list of cars,
 * their places on the route and the zero of the clock. Each later frame updates the state kept per
 * car, then compares racers pairwise, looks for close following and checks the police cars. The
 * report reads finish times from the lap counters, so it is complete once the racers have
 * finished.
 */
#include "harness/race_stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "cars/car_put_back.hpp"
#include "cars/emergency_reverse_movement.hpp"
#include "cars/pursuit.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

const LapCounter* CounterOf(const SceneObject* car) {
  return car ? car->GetComponent<LapCounter>() : nullptr;
}

bool Finished(const SceneObject* car) {
  const LapCounter* c = CounterOf(car);
  return c && c->Finished();
}

// Cosine of the largest heading difference at which a car in front counts as followed.
constexpr float kSameDirection = 0.70710678f;

}  // namespace

int CarsPutBack(const Scene& scene) {
  int count = 0;
  for (const SceneObject* o : scene.AllObjects())
    if (const auto* putBack = o->GetComponent<CarPutBack>()) count += putBack->PutBacks();
  return count;
}

// Runs once, from the first Observe after the start signal. Racers must be added first: the pair
// table and both counting loops treat the indices below racerCount_ as the racers.
void RaceStats::Gather(Scene& scene, const RaceManager& race) {
  gathered_ = true;
  auto add = [&](SceneObject* o, bool racer) {
    if (!o) return;
    // Racers can turn up again among the scene's root objects below, so a car already listed is
    // skipped and keeps its racer flag.
    for (const Car& c : cars_)
      if (c.object.Get() == o) return;
    Car c;
    c.object = o;
    c.racer = racer;
    cars_.push_back(c);
  };
  add(race.Player.Get(), true);
  for (const auto& o : race.Opponents) add(o.Get(), true);
  racerCount_ = cars_.size();
  // Every other car of the scene: police and traffic (cars are root objects with a drive).
  for (SceneObject* o : scene.Roots())
    if (o->Alive() && o->GetComponent<VehicleDrive>()) add(o, false);
  for (const auto& p : race.Pursuits)
    if (SceneObject* o = p.Get()) pursuers_.push_back({Ref<SceneObject>(o), {}, false});
  // The table is a full square indexed i * racerCount_ + j, though just the entries with i < j are
  // used. Zero means the pair has not been compared yet.
  pairOrder_.assign(racerCount_ * racerCount_, 0);
  // The trackers' progress is counted from wherever each car first found the route, which can
  // differ by a lap across the start of the loop: put every racer's on one scale, from the first.
  std::optional<float> reference;
  for (size_t i = 0; i < racerCount_; ++i) {
    const RouteTracker* t = cars_[i].object->GetComponent<RouteTracker>();
    const WaypointRoute* route = t ? t->Route() : nullptr;
    if (!route || !(route->Length() > 0.0f)) continue;
    const float p = t->Progress(), length = route->Length();
    if (!reference) reference = p;
    cars_[i].progressAtStart = p;
    // The remainder picks the shortest way round the loop. With a 1000 m route, a reference at 995
    // and a car at 3, the difference of -992 becomes +8, so the car counts as 8 m ahead and not
    // almost a lap behind.
    cars_[i].gridOffset = std::remainder(p - *reference, length);
  }
}

void RaceStats::Observe(Scene& scene, const RaceManager& race, double gameTime) {
  if (!race.StartTime) return;
  if (!gathered_) Gather(scene, race);
  // The clock starts at the first frame observed after the signal, so a police car that already
  // has a racer as its target then reports 0 seconds.
  if (!startTime_) startTime_ = gameTime;
  const double sinceStart = gameTime - *startTime_;

  for (Car& c : cars_) {
    SceneObject* o = c.object.Get();
    if (!o) continue;
    // Cars outside the grid have no finish and count as racing throughout. A finished racer keeps
    // its last raceDistance and adds no more rolls or stuck events.
    const bool racing = !(c.racer && Finished(o));
    // Two thresholds keep a car lying on its side from counting repeatedly: between 0 and 0.5 the
    // flag stays as it was. The flag is also kept up after the finish, where no roll is counted.
    if (o->Up().y < 0.0f) {
      if (c.upright && racing) ++rolls_;
      c.upright = false;
    } else if (o->Up().y > 0.5f) {
      c.upright = true;
    }
    if (const auto* recovery = o->GetComponent<EmergencyReverseMovement>()) {
      if (recovery->Reversing() && !c.reversing) ++reverses_;
      c.reversing = recovery->Reversing();
    }
    const RouteTracker* tracker = o->GetComponent<RouteTracker>();
    if (!tracker || !tracker->Route() || !racing) continue;
    const float progress = tracker->Progress();
    if (c.racer) c.raceDistance = c.gridOffset + (progress - c.progressAtStart);
    // The anchor moves on just when the car has gained 3 m on it. Anchored at 100 m at second 20,
    // a car at 102 m at second 30 counts one event; the stuck flag then blocks more until it
    // reaches 103 m. Driving backwards leaves the anchor alone, so it does not hide a stuck car.
    if (!c.anchored || progress >= c.anchorProgress + kStuckProgress) {
      c.anchored = true;
      c.anchorProgress = progress;
      c.anchorTime = gameTime;
      c.stuck = false;
    } else if (!c.stuck && gameTime - c.anchorTime >= kStuckSeconds) {
      ++stuckEvents_;
      c.stuck = true;
    }
  }

  CountPlaceChanges();
  CountCloseFollowing();
  // The components hold running totals, so the sum is rebuilt each frame; adding to the old value
  // would count the same events again.
  putBack_ = 0;
  for (const Car& c : cars_)
    if (const SceneObject* o = c.object.Get())
      if (const auto* putBack = o->GetComponent<CarPutBack>()) putBack_ += putBack->PutBacks();

  const SceneObject* player = race.Player.Get();
  // Once set, this stays set, so distances driven after the player's finish cannot lower the
  // closest approach.
  if (player && Finished(player)) playerFinished_ = true;
  for (Pursuer& p : pursuers_) {
    const SceneObject* police = p.object.Get();
    if (!police) continue;
    // A target counts as a racer when it carries a LapCounter. The first such moment is kept and
    // later chases do not overwrite it.
    if (const auto* pursuit = police->GetComponent<Pursuit>(); pursuit && !p.stats.firstChaseSeconds)
      if (CounterOf(pursuit->Target.Get())) p.stats.firstChaseSeconds = sinceStart;
    if (player && !playerFinished_) {
      const double d = glm::distance(player->Position(), police->Position());
      // closestToPlayer starts at 0, which no distance could beat, so the first measurement is
      // taken unconditionally.
      if (!p.seenPlayer || d < p.stats.closestToPlayer) p.stats.closestToPlayer = d;
      p.seenPlayer = true;
    }
  }
}

void RaceStats::CountPlaceChanges() {
  for (size_t i = 0; i < racerCount_; ++i) {
    const LapCounter* a = CounterOf(cars_[i].object.Get());
    if (!a || a->Finished() || a->TrackedPathAngle < 360.0f) continue;
    for (size_t j = i + 1; j < racerCount_; ++j) {
      const LapCounter* b = CounterOf(cars_[j].object.Get());
      if (!b || b->Finished() || b->TrackedPathAngle < 360.0f) continue;
      const float lead = cars_[i].raceDistance - cars_[j].raceDistance;
      int8_t& order = pairOrder_[i * racerCount_ + j];
      // The first comparison just records who leads and is no place change. From then on the order
      // flips when the other car leads by more than the margin: a lead going from 1.5 to -1.5 m
      // changes nothing, while -2.1 m counts one change.
      if (order == 0) {
        order = lead >= 0.0f ? 1 : -1;
      } else if (order > 0 && lead < -kPassMargin) {
        order = -1;
        ++placeChanges_;
      } else if (order < 0 && lead > kPassMargin) {
        order = 1;
        ++placeChanges_;
      }
    }
  }
}

void RaceStats::CountCloseFollowing() {
  for (size_t i = 0; i < racerCount_; ++i) {
    const SceneObject* car = cars_[i].object.Get();
    if (!car || Finished(car)) continue;
    const RigidBody* body = car->GetComponent<RigidBody>();
    const Vec3 forward = car->Forward();
    // Speed is taken along the car's nose, so sliding sideways or rolling backwards does not pass
    // as racing at speed.
    if (!body || glm::dot(body->Velocity(), forward) <= kAtSpeed) continue;
    ++framesAtSpeed_;
    const Vec3 right = car->Right();
    const Vec3 here = car->Position();
    // Followed cars may be police or traffic too, so this loop covers the whole list and not just
    // the racers.
    for (size_t j = 0; j < cars_.size(); ++j) {
      const SceneObject* other = cars_[j].object.Get();
      if (j == i || !other) continue;
      const Vec3 d = other->Position() - here;
      const float along = glm::dot(d, forward);
      if (along <= 0.0f || glm::length(d) >= kCloseGap || std::fabs(glm::dot(d, right)) >= kLaneHalfWidth)
        continue;
      if (glm::dot(other->Forward(), forward) < kSameDirection) continue;
      ++framesClose_;
      // One car in front is enough. Stopping here adds at most one per racer and frame, which
      // keeps the share between 0 and 1.
      break;
    }
  }
}

RaceStatsReport RaceStats::Report(const RaceManager& race) const {
  RaceStatsReport r;
  r.placeChangesAfterLap1 = placeChanges_;
  r.closeFollowingShare =
      framesAtSpeed_ > 0 ? static_cast<double>(framesClose_) / static_cast<double>(framesAtSpeed_) : 0.0;
  r.stuckEvents = stuckEvents_;
  r.emergencyReverses = reverses_;
  r.rolls = rolls_;
  r.carsPutBack = putBack_;
  r.racers = static_cast<int>(racerCount_);
  std::vector<double> times;
  for (size_t i = 0; i < racerCount_; ++i) {
    const LapCounter* c = CounterOf(cars_[i].object.Get());
    // Racers without an end time are left out, so finishers can be smaller than racers and the
    // spread covers just those who arrived.
    if (c && c->EndTime && race.StartTime)
      times.push_back(std::chrono::duration<double>(*c->EndTime - *race.StartTime).count());
  }
  r.finishers = static_cast<int>(times.size());
  if (times.size() >= 2) {
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    // The guard avoids dividing by zero. Times of 100 s and 112 s give a spread of 12 percent.
    if (*first > 0.0) r.spreadPercent = (*last - *first) / *first * 100.0;
  }
  for (const Pursuer& p : pursuers_) r.pursuers.push_back(p.stats);
  return r;
}

std::string RaceStatsText(const RaceStatsReport& r) {
  std::string text;
  text += fmt::format("place changes after lap 1: {}\n", r.placeChangesAfterLap1);
  text += fmt::format("close following (< {:g} m behind, above {:g} m/s): {:.1f} % of the time\n",
                      RaceStats::kCloseGap, RaceStats::kAtSpeed, r.closeFollowingShare * 100.0);
  text += fmt::format("stuck events: {}\n", r.stuckEvents);
  text += fmt::format("emergency reverses: {}\n", r.emergencyReverses);
  text += fmt::format("cars put back: {}\n", r.carsPutBack);
  text += fmt::format("rolls: {}\n", r.rolls);
  text += fmt::format("spread: {:.1f} % of the winner's time ({} of {} racers finished)\n", r.spreadPercent,
                      r.finishers, r.racers);
  for (size_t i = 0; i < r.pursuers.size(); ++i) {
    const PursuerStats& p = r.pursuers[i];
    const std::string chase = p.firstChaseSeconds
                                  ? fmt::format("first chase {:.1f} s after the start", *p.firstChaseSeconds)
                                  : std::string("never chased");
    text += fmt::format("pursuer {}: {}, closest to the player {:.1f} m\n", i + 1, chase, p.closestToPlayer);
  }
  return text;
}

std::string RaceStatsJson(const RaceStatsReport& r) {
  std::string pursuers;
  for (size_t i = 0; i < r.pursuers.size(); ++i) {
    const PursuerStats& p = r.pursuers[i];
    // Doubled braces print as single ones. A police car that never chased gets null, which keeps
    // it apart from one that chased from the first moment, at 0.00.
    pursuers += fmt::format("{}{{\"first_chase_s\": {}, \"closest_to_player_m\": {:.2f}}}", i ? ", " : "",
                            p.firstChaseSeconds ? fmt::format("{:.2f}", *p.firstChaseSeconds) : "null",
                            p.closestToPlayer);
  }
  return fmt::format(
      "{{\"place_changes_after_lap1\": {}, \"close_following_share\": {:.4f}, \"stuck_events\": {}, "
      "\"emergency_reverses\": {}, \"cars_put_back\": {}, \"rolls\": {}, \"spread_percent\": {:.2f}, "
      "\"pursuers\": [{}]}}",
      r.placeChangesAfterLap1, r.closeFollowingShare, r.stuckEvents, r.emergencyReverses, r.carsPutBack,
      r.rolls, r.spreadPercent, pursuers);
}

}  // namespace gr
