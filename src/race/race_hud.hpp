// RaceHud: the read-outs the race screen adds around the race rules — the lap timer with the best
// lap, the minimap, and on the results panel the estimate footnote and the stored best time — and
// the restart buttons. It only reads the race controller's state; nothing but this component
// writes the labels and the map it is given.
//
// It runs in LateUpdate, after every per-frame call of the frame, so it sees the frame's standings,
// start signal and results as they stand when the frame is drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/wall_clock.hpp"
#include "race/lap_times.hpp"
#include "race/minimap.hpp"

namespace gr {

class RaceManager;
class SceneObject;

class RaceHud : public Component {
 public:
  // --- wired by the track scene; each one optional
  /// The race read; absent: the live race controller (RaceManager::RaceManagerObject).
  Ref<RaceManager> Race;
  /// Text label under the lap read-out: the running lap's time and the best lap.
  Ref<SceneObject> LapTimerText;
  /// Text label on the results panel: the stored best for this track and lap count, or "New best!".
  Ref<SceneObject> BestTimeText;
  /// Shown on the results panel when a row's time is an estimate, saying what its marker means.
  Ref<SceneObject> EstimateFootnote;
  /// Object with a MapWidget: the circuit and a dot per car.
  Ref<SceneObject> MinimapView;
  /// Restart buttons in the pause menu and on the results panel: the same race again.
  Ref<SceneObject> ButtonRestart, ButtonRestartResults;
  /// Cars shown as police (blue) on the map; empty: every car with a siren, found at start.
  std::vector<Ref<SceneObject>> Police;
  /// Map refresh period in frames: the dots need not move every frame.
  int MinimapPeriod = 3;
  /// Shown, pulsing, while a pursuer of the race within PursuitWarningRange has the player's car
  /// as its target; hidden with the read-outs once the results are up.
  Ref<SceneObject> PursuitWarning;
  static constexpr float PursuitWarningRange = 50.0f;  // m

  /// The marker shown beside an estimated time in the results.
  static inline const std::string EstimateMarker = "*";

  /// Wires the restart buttons and hides the footnote.
  void Start() override;
  void LateUpdate() override;
  /// Starts the same race again with the same settings, time scale back at 1 as the exit does.
  void OnClickRestart();

  const LapTimes& PlayerLapTimes() const { return lapTimes; }
  /// The player's time of this race beat the stored best of its track and lap count. A time that
  /// disagrees with the game time the race took (a clock that did not follow the game) is never
  /// stored.
  bool NewBestTime() const { return newBestTime; }

 private:
  RaceManager* Controller() const;
  void UpdateLapTimer(RaceManager& race);
  void ShowResultsExtras(RaceManager& race);
  void ShowBestTime(const std::optional<Duration>& playerTime);
  bool AgreesWithGameTime(Duration raceTime) const;
  bool BuildMinimap(RaceManager& race);
  void UpdatePursuitWarning(RaceManager& race);
  void UpdateMinimap(RaceManager& race);

  LapTimes lapTimes;
  /// Unscaled game time at the start signal: the player's race time must agree with it.
  std::optional<double> startGameSeconds;
  bool resultsShown = false;
  bool newBestTime = false;
  MinimapProjection projection;
  bool minimapBuilt = false;
};

}  // namespace gr
