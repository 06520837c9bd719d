// LapCounter: counts a car's laps by the signed angle it sweeps round the lap centre, finishes the
// car when it has swept more than its laps, and estimates the finish time of a car still racing.
#pragma once

#include <optional>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/wall_clock.hpp"

namespace gr {

class LapCounter : public Component {
 public:
  /// Degrees swept round the lap centre since the counter started; grows driving the route forward.
  float TrackedPathAngle = 0.0f;
  /// Laps to drive; set by the race set-up before the first frame.
  float LapsToDo = 0.0f;
  /// When the car finished; absent until then.
  std::optional<WallTime> EndTime;
  bool IsPlayer = false;

  void Start() override;
  void Update() override;
  /// The car's own race time when finished, else the estimate made at `endTime`.
  Duration GetExpectedFinishTime(WallTime startTime, WallTime endTime) const;
  bool Finished() const { return finished; }

 private:
  Vec3 prevPosition{0.0f};
  bool finished = false;
};

}  // namespace gr
