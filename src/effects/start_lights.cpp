/*
 * Colours the lamp materials from the race state on each update, timing the green light from the
 * first update that sees the start.
 */
#include "effects/start_lights.hpp"

#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "race/race_manager.hpp"

namespace gr {

void StartLights::Start() {
  // Headless nothing is drawn.
  if (GetEngine().Headless()) SetEnabled(false);
}

void StartLights::Update() {
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  const std::string state = race ? race->State() : std::string();
  int reds = 0;
  if (state == "3") reds = 1;
  if (state == "2") reds = 2;
  if (state == "1") reds = 3;
  if (state == "Go") {
    // Reset only on entering "Go"; once the time reaches greenFor the green goes out even if the
    // state stays.
    if (lastState_ != "Go") sinceGo_ = 0.0f;
    sinceGo_ += Time().deltaTime;
  }
  lastState_ = state;
  for (int i = 0; i < 3; ++i)
    if (red[i]) red[i]->mainColor = i < reds ? redOn : off;
  if (green) green->mainColor = state == "Go" && sinceGo_ < greenFor ? greenOn : off;
}

}  // namespace gr
