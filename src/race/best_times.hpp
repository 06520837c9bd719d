// BestTimes: the player's best race time per track scene and lap count, kept in the settings
// store under keys of their own ("BestTime.<scene>.<laps>", milliseconds in decimal).
#pragma once

#include <optional>
#include <string>

#include "platform/wall_clock.hpp"

namespace gr {

class SettingsStore;

class BestTimes {
 public:
  static std::string Key(const std::string& scene, int laps);
  /// The stored best, absent when none or when the stored text is not a sane time.
  static std::optional<Duration> Get(const SettingsStore& store, const std::string& scene, int laps);
  /// Stores `time` when it beats the stored best (or none is stored) and flushes; true when it did.
  static bool Record(SettingsStore& store, const std::string& scene, int laps, Duration time);
};

}  // namespace gr
