// RaceManager's static part: the race settings, their normalisation and the entries other
// components reach the live race controller by. The set-up, loop, buttons and results are in
// race_setup.cpp, race_loop.cpp, race_buttons.cpp and race_results.cpp.
#include "race/race_manager.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/log.hpp"
#include "platform/scene_object.hpp"

namespace gr {

RaceManager::RaceManager() {
  // The car components find the race through LiveRace; no controller can be live before one exists.
  LiveRace::Provide([]() -> LiveRace* { return RaceManagerObject.Get(); }, [] { return IsPursuitOn; });
}

SceneObject* RaceManager::GetLapCenter() {
  RaceManager* race = RaceManagerObject.Get();
  return race ? race->LapCenter.Get() : nullptr;
}

SceneObject* RaceManager::GetLapStart() {
  RaceManager* race = RaceManagerObject.Get();
  return race ? race->LapStart.Get() : nullptr;
}

void RaceManager::StopRaceAndShowResults() {
  if (RaceManager* race = RaceManagerObject.Get()) race->StopRaceShowResults();
}

void RaceManager::ResetStaticPart() {
  Results.reset();
  RaceManagerObject.Reset();
  PlayerCarModel.reset();
  PlayerCarColor.reset();
  LapCount = 0;
  RacersCount = 0;
  PlayerName.reset();
  IsPursuitOn = false;
  ResultEstimated.clear();
}

void RaceManager::NormalizeSettings(size_t gridSlots) {
  if (LapCount <= 1) LapCount = 1;
  if (RacersCount <= 0) RacersCount = 2;
  // More racers than slots would leave the player's slot off the grid, and more opponents than
  // names would draw from an empty pool: cut the count to what the scene can hold.
  const auto slots = static_cast<int32_t>(std::min<size_t>(std::max<size_t>(gridSlots, 1), INT32_MAX));
  const int32_t limit = std::min(slots, NamePoolSize + 1);
  if (RacersCount > limit) {
    Log::Write(
        fmt::format("RacersCount {0} is more than this race can hold; racing with {1}", RacersCount, limit));
    RacersCount = limit;
  }
  if (!PlayerCarModel) IsPursuitOn = true;  // the track scene was started without the menu
  if (!PlayerCarModel) PlayerCarModel = CarModel::Vaz2107;
  if (!PlayerCarColor) PlayerCarColor = CarColor::Red;
}

}  // namespace gr
