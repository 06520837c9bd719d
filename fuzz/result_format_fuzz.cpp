// Fuzzes the results table's formats and the HUD read-outs with arbitrary names, words and
// durations: names and words are shown verbatim (braces and percent signs are not formats), the
// time follows "mm:ss.fff", and a results row the table does not hold stays blank.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"
#include "race/visible_counter_cell.hpp"

namespace {

using namespace gr;

// The expected text of a duration that is not negative, from whole milliseconds.
std::string Expected(Duration d) {
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return fmt::format("{:02d}:{:02d}.{:03d}", ms / 60000, (ms / 1000) % 60, ms % 1000);
}

struct Table {
  Engine engine;
  VisibleCounterCell* cell = nullptr;
  TextLabel* rank = nullptr;
  TextLabel* time = nullptr;
  Table() {
    engine.RegisterScene("Cell", [this](Scene& s) {
      SceneObject* row = s.CreateObject("Row");
      cell = row->AddComponent<VisibleCounterCell>();
      rank = s.CreateObject("Rank", row)->AddComponent<TextLabel>();
      time = s.CreateObject("Time", row)->AddComponent<TextLabel>();
      cell->m_rowNumberText = rank;
      cell->m_visibleCountText = time;
    });
    engine.LoadSceneNow("Cell");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  static const std::regex timeForm("-?[0-9]{2,}:-?[0-9]{2}\\.[0-9]{3}");
  static Table table;

  int64_t count = 0;
  std::memcpy(&count, data, sizeof count);
  const uint8_t flags = data[8];
  const std::string name(reinterpret_cast<const char*>(data + 9), size - 9);
  const Duration d{count};

  const std::string text = VisibleCounterCell::FormatRaceTime(d);
  if (d == Duration::max()) {
    if (text != "--:--.---") std::abort();
  } else {
    if (!std::regex_match(text, timeForm)) std::abort();
    // Up to a year the figures are exact.
    if (d.count() >= 0 && d < std::chrono::hours(24 * 365) && text != Expected(d)) std::abort();
  }

  // One results row through the cell, as the table fills it.
  std::optional<std::string> shown;
  if (!(flags & 1)) shown = name;
  RaceManager::Results = std::vector<RaceManager::ResultEntry>{{shown, d}};
  const int row = (flags & 2) ? static_cast<int8_t>(flags) : 0;
  table.cell->SetRowNumber(row);
  if (row == 0) {
    if (table.rank->text != "1. " + shown.value_or("")) std::abort();
    if (table.time->text != text) std::abort();
  } else if (!table.rank->text.empty() || !table.time->text.empty()) {
    std::abort();
  }
  RaceManager::Results.reset();

  // The HUD read-outs with arbitrary words (a translation could hold anything).
  const float lap = static_cast<float>(count % 1000);
  const std::string hud = fmt::format("{5} {0}/{1}{2}{6} {3}/{4}", lap, 3.0f, "\n", 1, 8, name, name);
  if (hud.compare(0, name.size(), name) != 0) std::abort();
  const std::string speed = fmt::format("{0} {1}", static_cast<int>(count % 400), name);
  if (speed.size() < name.size() || speed.compare(speed.size() - name.size(), name.size(), name) != 0)
    std::abort();
  return 0;
}
