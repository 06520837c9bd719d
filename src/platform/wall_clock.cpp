/*
 * Supplies wall time from the system clock or from accumulated frame lengths, both in whole
 * microseconds.
 */
#include "platform/wall_clock.hpp"

#include <cmath>

namespace gr {

WallTime RealClock::Now() const {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

SimulatedClock::SimulatedClock(WallTime start) : now_(start) {}

void SimulatedClock::Advance(double unscaledSeconds) {
  if (!(unscaledSeconds > 0.0) || !std::isfinite(unscaledSeconds)) return;
  // A 1/60 s frame is 16666.67 microseconds: 16666 are added and the rest is carried over.
  double us = unscaledSeconds * 1e6 + carry_;
  double whole = std::floor(us);
  carry_ = us - whole;
  now_ += Duration(static_cast<int64_t>(whole));
}

}  // namespace gr
