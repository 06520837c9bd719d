// LapTimes: the player's lap timer — the running lap's time and the best completed lap, on the
// wall clock like the race times, so a pause counts in a lap as it does in the race.
#pragma once

#include <optional>

#include "platform/wall_clock.hpp"

namespace gr {

class LapTimes {
 public:
  /// The race started (the start signal).
  void Begin(WallTime start);
  /// Feeds the laps completed so far (whole laps swept). A lap counts once, the first time the
  /// count reaches it: driving backwards over the line and forwards again does not make a lap.
  void Update(WallTime now, int completedLaps);
  bool Started() const { return lapStart_.has_value(); }
  /// Time in the running lap; zero before the start.
  Duration Current(WallTime now) const;
  /// The fastest completed lap, absent until one is completed.
  std::optional<Duration> Best() const { return best_; }
  std::optional<Duration> Last() const { return last_; }
  int Completed() const { return completed_; }

 private:
  std::optional<WallTime> lapStart_;
  std::optional<Duration> best_, last_;
  int completed_ = 0;
};

}  // namespace gr
