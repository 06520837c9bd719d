// The windowed run: a window, real time, input from the keyboard, gamepad and touch.
#pragma once

#include "app/app_options.hpp"

namespace gr {

class Engine;

/// Runs the engine's current scene in a window until the player quits (or `options.frames` frames
/// ran). Returns the process exit code; 1 with one line on stderr when no window can be opened.
int RunWindowed(Engine& engine, const AppOptions& options);

}  // namespace gr
