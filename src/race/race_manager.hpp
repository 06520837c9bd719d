// RaceManager: the race controller of a track scene — set-up, race loop with countdown and HUD,
// pause/exit/respawn buttons, results — and its static part, the race settings and results
// that outlive scene loads. The screen's additions around these rules (lap timer, best times,
// minimap, restart) are RaceHud's, which reads this state.
//
// Sections: scene references; per-race state; static part (RaceSettings); operations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "cars/live_race.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"
#include "platform/wall_clock.hpp"

namespace gr {

class SceneObject;
class WaypointRoute;
class LapCounter;
class VehicleDrive;
class TextLabel;

class RaceManager : public Component, public LiveRace {
 public:
  RaceManager();

  // --- scene references, wired by the track scene (Player and Opponents are filled by the set-up)
  Template TextTemplate;
  Ref<SceneObject> Player;
  Ref<SceneObject> Speedometer;
  Ref<SceneObject> SpeedText;
  Ref<SceneObject> LapPositionText;
  std::vector<Ref<SceneObject>> Opponents;
  std::vector<Ref<SceneObject>> Pursuits;
  Ref<SceneObject> Waypoints;
  std::vector<Ref<SceneObject>> Places;
  /// In the fixed order Vaz21099, Vaz2107, VazNiva, Vaz2108, Uaz469.
  std::array<Template, 5> CarTemplates;
  Ref<SceneObject> SimpleViewController;
  Ref<SceneObject> World;
  Ref<SceneObject> CarCameraRig;
  std::optional<WallTime> StartTime;
  Ref<SceneObject> RaceResults;
  Ref<SceneObject> LapCenter;
  Ref<SceneObject> LapStart;
  Ref<SceneObject> ButtonPause, ButtonResume, ButtonExit, ButtonOk;
  Ref<SceneObject> MenuPanel;
  Ref<SceneObject> AccelButton, BrakeButton, LeftButton, RightButton;
  Ref<SceneObject> RespawnButton;

  // --- static part: the race settings and results
  /// One finished race's row: the name shown and the race time.
  using ResultEntry = std::pair<std::optional<std::string>, Duration>;
  static inline std::optional<std::vector<ResultEntry>> Results;
  static inline Ref<RaceManager> RaceManagerObject;
  static inline std::optional<CarModel> PlayerCarModel;
  static inline std::optional<CarColor> PlayerCarColor;
  static inline int32_t LapCount = 0;
  static inline int32_t RacersCount = 0;
  static inline std::optional<std::string> PlayerName;
  static inline bool IsPursuitOn = false;
  /// Per row of Results: the time is an estimate (that opponent was still racing). Kept with the
  /// results because only the results step knows which times it estimated; the HUD reads it.
  static inline std::vector<bool> ResultEstimated;
  /// The row of Results that is the player's, so the table can open at it and mark it.
  static inline std::optional<size_t> PlayerResultRow;

  // --- static entries usable from any component
  /// The LapCenter of the live race controller, or nullptr when none is set.
  static SceneObject* GetLapCenter();
  /// The LapStart of the live race controller, or nullptr when none is set.
  static SceneObject* GetLapStart();
  /// Ends the race and shows the results on the live race controller (nothing without one).
  static void StopRaceAndShowResults();
  /// Fills absent settings and brings the counts into range: at least one lap, at least one
  /// racer (none or fewer gives two), and no more racers than `gridSlots` or than the name pool
  /// has opponents for (each cut is logged).
  static void NormalizeSettings(size_t gridSlots);
  /// Puts the whole static part back as at program start: no results, no live controller, no
  /// settings handed over (tests and tools that run several races in one process).
  static void ResetStaticPart();
  /// Names in the opponents' name pool.
  static constexpr int32_t NamePoolSize = 20;

  // --- operations
  /// The set-up: wires the buttons, normalises the settings and puts the cars on the grid, all
  /// undriven (race_setup.cpp). A template copy that yields nothing ends it quietly at that slot;
  /// a PlayerCarModel outside the catalogue throws std::out_of_range.
  void Start() override;
  /// The race loop: standings, needle, read-outs, countdown (race_loop.cpp).
  void Update() override;
  /// Builds the sorted results and shows the results panel; nothing before the start signal
  /// (race_results.cpp).
  void StopRaceShowResults();
  /// Shows one floating countdown text above the player and moves the countdown to `nextState`;
  /// when the text cannot be made the state stays, so the step is tried again next frame.
  void CreateRaceText(const std::string& text, const std::string& nextState);
  /// Holds (true) or releases (false) every car of the grid.
  void FreezeUnfreeze(bool freeze);
  /// A model of the opponents' pool, drawn at random (Uaz469 is never one).
  CarModel GetRandomCarModel();
  CarColor GetRandomCarColor();
  /// Takes a random name out of the name pool; empty once the pool is spent.
  std::string GetRandomUniqueNickName();
  // button handlers (race_buttons.cpp)
  void OnClickMenu();
  void OnClickResume();
  void OnClickExit();
  /// Puts the player's car 2 units above its progress point, facing along the route; nothing
  /// without a player car or its RouteTracker.
  void OnClickRespawn();

  // what the car components read (LiveRace)
  SceneObject* PlayerCar() const override { return Player.Get(); }
  const std::vector<Ref<SceneObject>>& OpponentCars() const override { return Opponents; }
  SceneObject* RespawnButtonObject() const override { return RespawnButton.Get(); }

  // read-only views for the HUD, sound and tests
  float TimeLeft() const { return timeLeft; }
  const std::string& State() const { return state; }
  /// The player's place in the live standings (1 leads), and how many cars were ranked.
  int PlayerPosition() const { return playerPosition; }
  int RankedCount() const { return rankedCount; }
  /// Names still in the pool.
  const std::vector<std::string>& NickPool() const { return nicks; }

 private:
  void WireButtons();
  void UpdateStandings();
  void UpdateReadouts();
  void CountdownStep();
  void StartSignal();

  float timeLeft = 0.0f;
  std::string state;
  std::vector<std::string> nicks;
  std::vector<CarColor> colors;
  std::vector<CarModel> models;
  std::map<CarModel, Template> modelTemplateMap;
  std::string lapText, positionText, kphText;
  int playerPosition = 0;
  int rankedCount = 0;
  std::vector<LapCounter*> standings;  // kept between frames so ranking allocates nothing
  // Looked up once, not every frame.
  std::vector<Ref<LapCounter>> opponentCounters;
  Ref<LapCounter> playerCounter;
  Ref<VehicleDrive> playerDrive;
  Ref<TextLabel> speedLabel, lapPositionLabel;
  // What the read-outs show: their texts are made again only when it changes.
  struct Shown {
    const TextLabel* label = nullptr;
    std::string text;
    std::array<float, 4> values{};
    bool Same(const TextLabel& l, std::array<float, 4> v) const;
  };
  Shown shownSpeed, shownLapPosition;
};

}  // namespace gr
