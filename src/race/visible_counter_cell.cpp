/*
 * Turns one entry of the race results into the texts and marks of a table row. SetRowNumber looks
 * the entry up in RaceManager's static results and rewrites each label and mark that is set, so a
 * reused cell keeps nothing of its former row. FormatRaceTime makes the time text.
 */
#include "race/visible_counter_cell.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "race/race_hud.hpp"
#include "race/race_manager.hpp"

namespace gr {

std::string VisibleCounterCell::FormatRaceTime(Duration duration) {
  if (duration == Duration::max()) return "--:--.---";
  using namespace std::chrono;
  // Parts of the duration, each truncated towards zero like the clock's own fields.
  const auto minutes = static_cast<int32_t>(duration_cast<std::chrono::minutes>(duration).count());
  // 205500 ms is 3 whole minutes, 205 % 60 = 25 seconds and 205500 % 1000 = 500 ms, giving
  // "03:25.500".
  const int64_t secondsPart = duration_cast<seconds>(duration).count() % 60;
  const int64_t millisecondsPart = duration_cast<milliseconds>(duration).count() % 1000;
  const double seconds = static_cast<double>(secondsPart) + static_cast<double>(millisecondsPart) / 1000.0;
  // "00" and "00.000" put the sign before the padding, as the race time's format always has.
  const std::string minutesText =
      fmt::format("{}{:02d}", minutes < 0 ? "-" : "", static_cast<int64_t>(std::llabs(minutes)));
  // The width of 6 includes the point and the decimals, so 5.25 becomes "05.250".
  const std::string secondsText = fmt::format("{}{:06.3f}", seconds < 0.0 ? "-" : "", std::abs(seconds));
  return fmt::format("{0}:{1}", minutesText, secondsText);
}

void VisibleCounterCell::SetRowNumber(int rowNumber) {
  const auto& results = RaceManager::Results;
  // When this is false the two texts stay empty and both marks are off.
  const bool held = results && rowNumber >= 0 && static_cast<size_t>(rowNumber) < results->size();
  std::string rank, time;
  if (held) {
    const auto& [name, duration] = (*results)[static_cast<size_t>(rowNumber)];
    rank = fmt::format("{0}. {1}", rowNumber + 1, name.value_or(std::string()));
    time = FormatRaceTime(duration);
  }
  if (TextLabel* label = m_rowNumberText.Get()) label->text = rank;
  if (TextLabel* label = m_visibleCountText.Get()) label->text = time;
  if (SceneObject* mark = m_playerMark.Get())
    mark->SetActive(held && RaceManager::PlayerResultRow == static_cast<size_t>(rowNumber));
  if (TextLabel* label = m_estimateMarkerText.Get()) {
    const auto& estimated = RaceManager::ResultEstimated;
    // The estimate flags may be fewer than the results; a row beyond them counts as not estimated.
    const bool mark = held && static_cast<size_t>(rowNumber) < estimated.size() &&
                      estimated[static_cast<size_t>(rowNumber)];
    if (mark)
      label->text = RaceHud::EstimateMarker;
    else
      label->text.clear();
  }
}

}  // namespace gr
