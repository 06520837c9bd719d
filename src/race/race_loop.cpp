// RaceManager's race loop: live standings, speedometer, read-outs and the start countdown.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"

namespace gr {

bool RaceManager::Shown::Same(const TextLabel& l, std::array<float, 4> v) const {
  // Also when something else wrote the label in between.
  return label == &l && values == v && l.text == text;
}

void RaceManager::Update() {
  if (!RaceManagerObject) RaceManagerObject = this;
  UpdateStandings();
  UpdateReadouts();
  CountdownStep();
}

void RaceManager::UpdateStandings() {
  std::vector<LapCounter*>& ranked = standings;
  ranked.clear();
  opponentCounters.resize(Opponents.size());
  for (size_t i = 0; i < Opponents.size(); ++i)
    if (LapCounter* c = CachedComponent(opponentCounters[i], Opponents[i].Get())) ranked.push_back(c);
  LapCounter* player = CachedComponent(playerCounter, Player.Get());
  if (player) ranked.push_back(player);
  // Stable: on equal angles the collection order stands, so opponents rank ahead of the player.
  std::stable_sort(ranked.begin(), ranked.end(), [](const LapCounter* a, const LapCounter* b) {
    return a->TrackedPathAngle > b->TrackedPathAngle;
  });
  rankedCount = static_cast<int>(ranked.size());
  playerPosition = 0;
  for (size_t i = 0; i < ranked.size(); ++i)
    if (ranked[i] == player) playerPosition = static_cast<int>(i) + 1;
}

void RaceManager::UpdateReadouts() {
  SceneObject* player = Player.Get();
  VehicleDrive* drive = CachedComponent(playerDrive, player);
  const float speed = drive ? drive->CurrentSpeed() : 0.0f;

  if (SceneObject* needle = Speedometer.Get())
    needle->SetLocalRotation(AngleAxis(-speed, Vec3(0.0f, 0.0f, 1.0f)));

  if (TextLabel* label = CachedComponent(speedLabel, SpeedText.Get())) {
    // Truncated towards zero; a speed no int holds is no speed worth showing.
    const int shown = std::fabs(speed) < 1e9f ? static_cast<int>(speed) : 0;
    const std::array<float, 4> key{static_cast<float>(shown), 0.0f, 0.0f, 0.0f};
    if (!shownSpeed.Same(*label, key)) {
      label->text = fmt::format("{0} {1}", shown, kphText);
      shownSpeed = {label, label->text, key};
    }
  }

  LapCounter* counter = CachedComponent(playerCounter, player);
  if (TextLabel* label = CachedComponent(lapPositionLabel, LapPositionText.Get()); label && counter) {
    const float lap = std::min(std::trunc(counter->TrackedPathAngle / 360.0f) + 1.0f, counter->LapsToDo);
    const std::array<float, 4> key{lap, counter->LapsToDo, static_cast<float>(playerPosition),
                                   static_cast<float>(rankedCount)};
    if (!shownLapPosition.Same(*label, key)) {
      label->text = fmt::format("{5} {0}/{1}{2}{6} {3}/{4}", lap, counter->LapsToDo, "\n", playerPosition,
                                rankedCount, lapText, positionText);
      shownLapPosition = {label, label->text, key};
    }
  }
}

void RaceManager::CountdownStep() {
  // A spent countdown ends only once the race has started: after a frame of a second or more
  // the remaining steps follow one per frame rather than leaving the grid held for good. Frames
  // without game time (paused) take no step, so a pause holds the countdown whatever came before.
  if (!(Time().deltaTime > 0.0f)) return;
  if (timeLeft == -1.0f) {
    if (state == "Go") return;
  } else if (timeLeft > 0.0f) {
    timeLeft -= Time().deltaTime;
    if (timeLeft >= 4.0f) return;
  } else {
    timeLeft = -1.0f;
  }

  if (state == "start") {
    FreezeUnfreeze(true);
    CreateRaceText("3", "3");
    return;
  }
  if (timeLeft < 3.0f && state == "3") {
    CreateRaceText("2", "2");
    return;
  }
  if (timeLeft < 2.0f && state == "2") {
    CreateRaceText("1", "1");
    return;
  }
  if (timeLeft < 1.0f && state == "1") StartSignal();
}

void RaceManager::StartSignal() {
  FreezeUnfreeze(false);
  CreateRaceText("Go!", "Go");
  if (SceneObject* player = Player.Get())
    if (auto* driver = player->GetComponent<UserDriver>()) driver->SetEnabled(true);
  for (auto& car : Opponents)
    if (SceneObject* o = car.Get())
      if (auto* ai = o->GetComponent<AiDriver>()) ai->SetEnabled(true);
  if (SceneObject* pivot = GetScene().Find("Pivot")) {
    auto describe = [](const Vec3& p) { return fmt::format("({0:.2f}, {1:.2f}, {2:.2f})", p.x, p.y, p.z); };
    Log::Write(describe(pivot->Position()));
    pivot->SetPosition(pivot->Position() + Vec3(0.0f, 1.5f, 0.0f));
    Log::Write(describe(pivot->Position()));
  }
  StartTime = GetEngine().Clock().Now();
}

void RaceManager::CreateRaceText(const std::string& text, const std::string& nextState) {
  SceneObject* player = Player.Get();
  if (!player) return;  // nowhere to show it; the step is tried again
  SceneObject* copy =
      GetScene().Instantiate(TextTemplate, player->Position() + Vec3(0.0f, 5.0f, 0.0f), player->Rotation());
  if (!copy) return;
  if (auto* label = copy->GetComponent<WorldTextLabel>()) label->text = text;
  state = nextState;
  copy->Destroy(5.0);
}

void RaceManager::FreezeUnfreeze(bool freeze) {
  auto hold = [freeze](const Ref<SceneObject>& car) {
    if (SceneObject* o = car.Get())
      if (auto* body = o->GetComponent<RigidBody>()) body->SetKinematic(freeze);
  };
  for (auto& car : Opponents) hold(car);
  hold(Player);
}

}  // namespace gr
