// The wall clock: local date and time as the game reads it. The engine's clock advances by each
// frame's length (see Engine::Frame), so its readings agree with game time; RealClock is the
// machine's own clock, for what must not slow down with the game.
#pragma once

#include <chrono>
#include <cstdint>

namespace gr {

/// A wall-clock reading, microseconds since the epoch.
using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
/// A duration between two wall-clock readings.
using Duration = std::chrono::microseconds;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() const = 0;
  /// Called by the frame loop at the start of every frame with the unscaled frame length.
  virtual void Advance(double unscaledSeconds) = 0;
};

/// The machine's clock.
class RealClock final : public WallClock {
 public:
  WallTime Now() const override;
  void Advance(double) override {}
};

/// Advances by each frame's unscaled length, so it runs on while the game is paused, slows down
/// with the game, and the same frames give the same readings.
class SimulatedClock final : public WallClock {
 public:
  explicit SimulatedClock(WallTime start = WallTime(std::chrono::seconds(1798761600)));  // 2027-01-01
  WallTime Now() const override { return now_; }
  void Advance(double unscaledSeconds) override;
  /// Jumps the clock forward, e.g. to simulate a long pause.
  void Skip(Duration d) { now_ += d; }

 private:
  WallTime now_;
  double carry_ = 0.0;  // sub-microsecond remainder, so 1/60 s frames do not drift
};

/// Seconds of a duration as a double.
inline double Seconds(Duration d) { return static_cast<double>(d.count()) / 1e6; }

}  // namespace gr
