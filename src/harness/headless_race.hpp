// A whole race without a window: the race settings handed over as the garage menu would, the
// track scene loaded, frames run on the engine's fixed step until the player's car finishes (or a
// limit of simulated time), and the results read back in the table's formats. The race command
// and the end-to-end tests run races through this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "harness/race_stats.hpp"
#include "platform/object.hpp"
#include "platform/wall_clock.hpp"

namespace gr {

class Engine;
class RaceManager;
class UserDriver;
class AiDriver;
class VehicleDrive;

struct RaceRequest {
  /// Track scene name ("SceneDesert").
  std::string scene;
  /// The settings the garage menu would hand over. When none is given the scene starts with no
  /// settings at all (as when it is started without the menu); when some are, the rest take the
  /// garage's first-run choices: Vaz2107, Red, 1 lap, 1 racer, "Player", pursuit on.
  std::optional<CarModel> car;
  std::optional<CarColor> color;
  std::optional<int> laps;
  std::optional<int> racers;
  std::optional<std::string> name;
  std::optional<bool> pursuit;
  /// The player's own AiDriver drives from the start signal on (its UserDriver switched off).
  bool autopilot = false;
  /// Stop after this much simulated game time.
  double maxSeconds = 3600.0;
  /// After the player's finish, drive on until every opponent has finished too (within the limit),
  /// so that every car's own finish time is known.
  bool runOn = false;
  /// Measure the race (RaceStats) and, as the figures need every finisher, drive on like `runOn`.
  bool stats = false;
  /// Take the race's fingerprint (RaceFingerprint): every car once a second of game time, from
  /// the scene's first frame to the end of the run, then the results.
  bool fingerprint = false;
};

struct RaceRow {
  int rank = 0;
  std::optional<std::string> name;
  Duration time{0};
  /// The table's two texts: "{0}. {1}" and "mm:ss.fff".
  std::string rankText, timeText;
};

struct CarFinish {
  std::string car;               // object name: "PlayerCar", "Car3", ...
  float laps = 0;                // swept angle / 360
  std::optional<Duration> time;  // own race time, when it finished
};

struct RaceOutcome {
  enum class End {
    Finished,   // the player finished; `rows` hold the results
    TimeLimit,  // the limit came first
    NoRace,     // the scene has no race controller or no player car
  };
  End end = End::NoRace;
  std::vector<RaceRow> rows;
  /// Every car of the grid when the run stopped (the player first).
  std::vector<CarFinish> cars;
  /// Simulated game seconds from loading the scene to the player's finish (or the limit).
  double simulatedSeconds = 0.0;
  /// Simulated seconds when the run stopped (later than the finish with `runOn`).
  double stoppedAt = 0.0;
  int64_t frames = 0;
  /// Times the autopilot pressed the respawn button.
  int respawns = 0;
  /// The race report, when asked for.
  std::optional<RaceStatsReport> stats;
  /// Every car of the grid finished before the run stopped.
  bool allFinished = false;
  /// The fingerprint, when asked for.
  std::optional<uint64_t> fingerprint;
};

/// The command's autopilot: from the start signal the player's own AiDriver drives (its UserDriver
/// switched off), and, like a player, it presses the respawn button when the game offers it while
/// the car has been stuck (slower than 3 m/s) for 3 seconds.
class PlayerAutopilot {
 public:
  /// Called after every frame.
  void Step(Engine& engine, RaceManager& race);
  int Respawns() const { return respawns_; }

 private:
  double slowSince_ = -1.0;
  int respawns_ = 0;
  Ref<UserDriver> user_;
  Ref<AiDriver> ai_;
  Ref<VehicleDrive> drive_;
};

/// Writes the race settings of `request` into the race controller's static part.
void ApplyRaceSettings(const RaceRequest& request);

/// Loads `request.scene` (which must be registered) and runs the race on the engine's fixed step.
RaceOutcome RunHeadlessRace(Engine& engine, const RaceRequest& request);

/// The results table as text, one row per line: rank and name, then the time, in columns.
std::string ResultsText(const RaceOutcome& outcome);
/// The results as JSON: {"results": [{"rank": 1, "name": "...", "time_ms": 123456}, ...]}.
/// An absent name is null. With a race report, a "stats" object (RaceStatsJson) follows "results".
std::string ResultsJson(const RaceOutcome& outcome);
/// `text` as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace gr
