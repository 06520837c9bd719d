// What the command line asked for; filled by the command-line parts, read by the runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine.hpp"
#include "platform/system_info.hpp"

namespace gr {

struct AppOptions {
  bool headless = false;
  /// Scene to start; absent: "SceneMainMenu" when the content has it, else "Empty".
  std::optional<std::string> scene;
  /// Frames to run, then exit; 0 runs until the game quits. Absent: 600 headless, until quit windowed.
  std::optional<int64_t> frames;
  uint64_t seed = 1;
  /// Headless frame step, seconds, from kShortestStep to kLongestStep. Below a tenth of a
  /// millisecond a frame limit of simulated time needs more frames than can be counted.
  double step = 1.0 / 60.0;
  static constexpr double kShortestStep = 0.0001;
  static constexpr double kLongestStep = 1.0;
  /// Settings database; empty: GR_SETTINGS, else the default path. ":memory:" keeps nothing.
  std::string settingsPath;
  /// Forced language; absent: the device's language.
  std::optional<SystemLanguage> language;
  bool verbose = false;
  /// Print the registered scene names and exit.
  bool listScenes = false;
  /// The game's data folder; empty: GR_ASSETS, else beside the executable, else the source tree.
  std::string assets;
};

/// The engine options these command-line options ask for.
EngineOptions ToEngineOptions(const AppOptions& options);

/// The scene to start: the one asked for, else the content's main menu when it has one, else "Empty".
std::string StartScene(const AppOptions& options, const Engine& engine);

}  // namespace gr
