/*
 * Best times live in the settings store as whole milliseconds in decimal. Record reads the old
 * best through Get, so a stored text that fails Get's checks counts as no best and the next
 * positive time replaces it.
 */
#include "race/best_times.hpp"

#include <charconv>

#include "platform/settings_store.hpp"

namespace gr {

std::string BestTimes::Key(const std::string& scene, int laps) {
  return "BestTime." + scene + "." + std::to_string(laps);
}

std::optional<Duration> BestTimes::Get(const SettingsStore& store, const std::string& scene, int laps) {
  std::string text = store.Get(Key(scene, laps));
  long long ms = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // Anything but a plain positive count of milliseconds under 100 hours is ignored, not trusted.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ms <= 0 || ms > 360000000LL)
    return std::nullopt;
  return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(ms));
}

bool BestTimes::Record(SettingsStore& store, const std::string& scene, int laps, Duration time) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
  if (ms <= 0) return false;
  auto best = Get(store, scene, laps);
  // Both sides are cut to the stored unit first: 61234.4 ms against an earlier 61234.9 ms is a tie
  // at 61234 and writes nothing.
  if (best && std::chrono::duration_cast<std::chrono::milliseconds>(*best).count() <= ms) return false;
  store.Set(Key(scene, laps), std::to_string(ms));
  store.Flush();
  return true;
}

}  // namespace gr
