// RaceManager's results step: every car's time, fastest first, and the results panel.
#include <algorithm>

#include "ads/ads.hpp"
#include "platform/engine.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"

namespace gr {

void RaceManager::StopRaceShowResults() {
  if (!StartTime) return;
  Ads::ShowResultsMenuBanner();
  Results.emplace();

  SceneObject* player = Player.Get();
  LapCounter* playerCounter = player ? player->GetComponent<LapCounter>() : nullptr;
  // The lap counter records the player's finish before calling here; without one, now is the end.
  const WallTime playerEnd =
      playerCounter && playerCounter->EndTime ? *playerCounter->EndTime : GetEngine().Clock().Now();

  // Each row remembers whether its time is an estimate, and goes through the sort with it.
  struct Row {
    ResultEntry entry;
    bool estimated;
    bool player;
  };
  std::vector<Row> rows;
  for (auto& car : Opponents) {
    SceneObject* o = car.Get();
    LapCounter* counter = o ? o->GetComponent<LapCounter>() : nullptr;
    if (!counter) continue;
    const Duration duration = counter->GetExpectedFinishTime(*StartTime, playerEnd);
    rows.push_back({{GetRandomUniqueNickName(), duration}, !counter->EndTime.has_value(), false});
  }
  const Duration playerTime = playerEnd - *StartTime;
  rows.push_back({{PlayerName, playerTime}, false, true});
  // Stable: a tie keeps the opponents, in their order, ahead of the player.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.entry.second < b.entry.second; });
  ResultEstimated.clear();
  PlayerResultRow.reset();
  for (auto& r : rows) {
    if (r.player) PlayerResultRow = Results->size();
    Results->push_back(std::move(r.entry));
    ResultEstimated.push_back(r.estimated);
  }

  auto hide = [](const Ref<SceneObject>& object) {
    if (SceneObject* o = object.Get()) o->SetActive(false);
  };
  if (SceneObject* o = RaceResults.Get()) o->SetActive(true);
  // However many cars raced, the table opens with the player's row in view.
  if (SceneObject* o = SimpleViewController.Get())
    if (auto* source = o->GetComponent<SimpleTableViewController>())
      if (TableView* table = source->m_tableView.Get(); table && PlayerResultRow)
        table->ScrollToRow(static_cast<int>(*PlayerResultRow));
  hide(LapPositionText);
  hide(SpeedText);
  hide(Speedometer);
  hide(AccelButton);
  hide(BrakeButton);
  hide(LeftButton);
  hide(RightButton);
  if (SceneObject* button = RespawnButton.Get())
    if (SceneObject* parent = button->Parent()) parent->SetActive(false);
}

std::string RaceManager::GetRandomUniqueNickName() {
  if (nicks.empty()) return {};
  const auto index = static_cast<size_t>(Random::Range(0, static_cast<int>(nicks.size())));
  std::string name = std::move(nicks[index]);
  nicks.erase(nicks.begin() + static_cast<std::ptrdiff_t>(index));
  return name;
}

}  // namespace gr
