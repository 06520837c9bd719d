#include "race/lap_times.hpp"

namespace gr {

void LapTimes::Begin(WallTime start) {
  lapStart_ = start;
  best_.reset();
  last_.reset();
  completed_ = 0;
}

void LapTimes::Update(WallTime now, int completedLaps) {
  if (!lapStart_ || completedLaps <= completed_) return;
  // Several laps in one update (a very long frame) share the time evenly.
  int laps = completedLaps - completed_;
  Duration each = (now - *lapStart_) / laps;
  for (int i = 0; i < laps; ++i) {
    last_ = each;
    if (!best_ || each < *best_) best_ = each;
  }
  completed_ = completedLaps;
  lapStart_ = now;
}

Duration LapTimes::Current(WallTime now) const {
  if (!lapStart_ || now < *lapStart_) return Duration::zero();
  return now - *lapStart_;
}

}  // namespace gr
