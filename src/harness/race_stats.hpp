// RaceStats: the race report of `garage-racer race --stats`, figures a racing engineer asks for,
// measured from outside the race. It reads public state only (transforms, body velocities, lap
// counters, trackers, the recovery and pursuit components) after every frame and never writes
// anything, so a race runs the same with and without it.
//
// What each figure counts ("racing" is from the start signal until the car's own finish; a racer
// is a car of the grid, the player's included; police and traffic cars are "every car"):
//   place_changes_after_lap1  pairs of racers that swap order on the road while both have completed
//                             their first lap (swept 360 degrees) and neither has finished. Order
//                             is by distance driven along the route since the grid; the one behind
//                             must lead by kPassMargin m, so two cars side by side do not count at
//                             every wobble, and lapping a car is no place change.
//   close_following_share     of the frames in which a racer is racing at more than kAtSpeed m/s,
//                             the share in which another car is less than kCloseGap m (centre to
//                             centre) in front of it: ahead along its forward axis, within
//                             kLaneHalfWidth m sideways, heading within 45 degrees of its own.
//   stuck_events              times a car (every car, while racing) made less than kStuckProgress
//                             m of route progress in kStuckSeconds s; one per episode.
//   emergency_reverses        reverse phases begun by the stuck recovery, every car.
//   cars_put_back             cars put back on the road after leaving the world.
//   rolls                     times a car (every car, while racing) turned upside down (its up
//                             axis pointing below the horizon); it must be upright again
//                             (up.y > 0.5) before it can count another.
//   spread_percent            (last finisher's own time - winner's) / winner's x 100, over the
//                             racers that finished; 0 with fewer than two.
//   pursuers                  per police car: game seconds from the start signal to the first
//                             time it had a racer as its target (0 when it already had one then;
//                             null when never), and its closest distance to the player's car (m)
//                             from the start signal to the player's finish.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class Scene;
class SceneObject;
class RaceManager;

struct PursuerStats {
  std::optional<double> firstChaseSeconds;
  double closestToPlayer = 0.0;  // m
};

struct RaceStatsReport {
  int placeChangesAfterLap1 = 0;
  double closeFollowingShare = 0.0;
  int stuckEvents = 0;
  int emergencyReverses = 0;
  int carsPutBack = 0;
  int rolls = 0;
  double spreadPercent = 0.0;
  std::vector<PursuerStats> pursuers;
  /// Racers on the grid and how many of them finished (the text report says so; not a JSON key).
  int racers = 0;
  int finishers = 0;
};

class RaceStats {
 public:
  static constexpr float kPassMargin = 2.0f;     // m
  static constexpr float kAtSpeed = 20.0f;       // m/s
  static constexpr float kCloseGap = 6.0f;       // m
  static constexpr float kLaneHalfWidth = 2.5f;  // m
  static constexpr float kStuckProgress = 3.0f;  // m
  static constexpr double kStuckSeconds = 10.0;

  /// Called after every frame of the race, with that frame's game time (seconds).
  void Observe(Scene& scene, const RaceManager& race, double gameTime);
  RaceStatsReport Report(const RaceManager& race) const;

 private:
  struct Car {
    Ref<SceneObject> object;
    bool racer = false;
    // distance along the route from the grid's front, counted on lap after lap (racers)
    float raceDistance = 0.0f;
    float progressAtStart = 0.0f;
    float gridOffset = 0.0f;
    // stuck test
    float anchorProgress = 0.0f;
    double anchorTime = 0.0;
    bool anchored = false;
    bool stuck = false;
    // roll and recovery
    bool upright = true;
    bool reversing = false;
  };
  struct Pursuer {
    Ref<SceneObject> object;
    PursuerStats stats;
    bool seenPlayer = false;
  };
  void Gather(Scene& scene, const RaceManager& race);
  void CountPlaceChanges();
  void CountCloseFollowing();

  bool gathered_ = false;
  std::optional<double> startTime_;
  std::vector<Car> cars_;  // racers first, in the race's order (player, then opponents)
  size_t racerCount_ = 0;
  std::vector<Pursuer> pursuers_;
  std::vector<int8_t> pairOrder_;  // per racer pair i < j: +1 i ahead, -1 j ahead, 0 not yet compared
  int placeChanges_ = 0;
  int64_t framesAtSpeed_ = 0, framesClose_ = 0;
  int stuckEvents_ = 0, reverses_ = 0, rolls_ = 0, putBack_ = 0;
  bool playerFinished_ = false;
};

/// One line per figure, after the results: "place changes after lap 1: 14", ...
std::string RaceStatsText(const RaceStatsReport& report);
/// The figures as the members of the JSON "stats" object, braces included.
std::string RaceStatsJson(const RaceStatsReport& report);
/// Cars put back on the road so far in `scene`.
int CarsPutBack(const Scene& scene);

}  // namespace gr
