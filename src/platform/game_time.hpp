// Game time as the frame loop hands it to components.
#pragma once

#include <cstdint>

namespace gr {

/// The longest frame game time takes in one go: Engine::Frame counts a longer frame as this long,
/// and physics takes every fixed step such a frame holds, so game time never runs ahead of it.
inline constexpr double kLongestFrameSeconds = 1.0;
/// A window on real time cuts longer frames to this: a device that cannot draw 12 frames a second
/// would otherwise need more physics steps per frame than it has time for. The game then runs
/// slower, and its race clock with it (see Engine::Frame).
inline constexpr double kLongestRealTimeFrameSeconds = 5.0 / 60.0;

struct GameTime {
  /// Global time scale: 1 while the game runs, 0 while paused.
  float timeScale = 1.0f;
  /// Scaled length of this frame in seconds (0 while paused).
  float deltaTime = 0.0f;
  /// Unscaled length of this frame in seconds.
  float unscaledDeltaTime = 0.0f;
  /// Scaled seconds since the game started; stands still while paused.
  double time = 0.0;
  /// Unscaled seconds since the game started.
  double unscaledTime = 0.0;
  /// Running frame count; counts on while paused. The first frame is 1.
  int64_t frameCount = 0;
};

}  // namespace gr
