// Game time as the frame loop hands it to components.
#pragma once

#include <cstdint>

namespace gr {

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
