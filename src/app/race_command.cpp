// garage-racer race: one race on a track, chosen on the command line instead of in the garage.
//
//   garage-racer race --headless --track SceneDesert --laps 2 --racers 6 --autopilot --seed 7
//
// The options fill the race settings as the garage menu would; with none of them the track scene
// starts with no settings, as when it is opened on its own. Headless, the race runs on the fixed
// step until the player finishes: the results table is printed (or, with --json, the same as JSON)
// and the exit code is 0; 3 when --max-seconds of simulated time ran out first; 2 for a bad value.
// --stats drives on until every car has finished and adds the race report (harness/race_stats.hpp)
// after the results; then 3 also says that some car had not finished within the limit.
// Without --headless the race opens in a window.
#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "app/windowed.hpp"
#include "cars/car_painter.hpp"
#include "content/data/car_data.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

struct RaceCommandOptions {
  std::string track;
  std::optional<std::string> car, color, name, pursuit;
  std::optional<int> laps, racers;
  std::optional<double> maxSeconds;
  bool autopilot = false;
  bool json = false;
  bool stats = false;
  bool fingerprint = false;
};

constexpr int64_t kMostLaps = 1000;
constexpr double kMostSeconds = 1e7;

RaceCommandOptions raceOptions;
CLI::App* raceCommand = nullptr;

void AddRace(CLI::App& app, AppOptions&) {
  raceCommand = app.add_subcommand("race", "run one race on a track (headless: print the results)");
  raceCommand->fallthrough();  // --headless, --seed, --step, --lang and --verbose of the main command apply
  auto& o = raceOptions;
  raceCommand->add_option("--track", o.track, "track scene (SceneDesert) or Track name (Desert)")
      ->required()
      ->type_name("NAME");
  raceCommand
      ->add_option_function<std::string>(
          "--laps",
          [](const std::string& text) {
            raceOptions.laps = static_cast<int>(WholeNumberValue("--laps", text, 1, kMostLaps));
          },
          "laps to drive, 1 to 1000")
      ->type_name("N");
  raceCommand
      ->add_option_function<std::string>(
          "--racers",
          [](const std::string& text) {
            raceOptions.racers =
                static_cast<int>(WholeNumberValue("--racers", text, 1, RaceManager::NamePoolSize + 1));
          },
          "cars on the grid, the player included (1 up to the grid's slots)")
      ->type_name("N");
  raceCommand->add_option("--car", o.car, "the player's car: Vaz2107, Vaz21099, VazNiva, Vaz2108 or Uaz469")
      ->type_name("MODEL");
  raceCommand->add_option("--color", o.color, "body colour: Red, Blue, Magenta, White, Black or Green")
      ->type_name("COLOUR");
  raceCommand->add_option("--name", o.name, "the player's name in the results")->type_name("TEXT");
  raceCommand->add_option("--pursuit", o.pursuit, "police pursuit on or off")->type_name("on|off");
  raceCommand
      ->add_option_function<std::string>(
          "--max-seconds",
          [](const std::string& text) {
            raceOptions.maxSeconds = SecondsValue("--max-seconds", text, 0.0, false, kMostSeconds);
          },
          "limit of simulated seconds, at most 10000000 (default 3600)")
      ->type_name("SECONDS");
  raceCommand->add_flag("--autopilot", o.autopilot, "the player's car drives itself from the start signal");
  raceCommand->add_flag("--json", o.json, "print the results as JSON");
  raceCommand->add_flag(
      "--stats", o.stats,
      "drive on until every car has finished and report the race's figures after the results");
  raceCommand->add_flag("--fingerprint", o.fingerprint,
                        "drive on until every car has finished and print only a hash of how the race drove "
                        "(every car once a second, then the results), to compare two runs or builds");
}

// The scene a --track value names, or an error.
std::optional<std::string> SceneOf(const std::string& track, std::string& error) {
  for (const std::string& scene : TrackSceneNames())
    if (scene == track || scene == "Scene" + track) return scene;
  std::string list;
  for (const std::string& scene : TrackSceneNames()) list += (list.empty() ? "" : ", ") + scene;
  error = fmt::format("--track: \"{}\" is no track; the tracks are {} (or without \"Scene\")", track, list);
  return std::nullopt;
}

std::optional<std::string> ValidateRace(const CLI::App&, const AppOptions& app) {
  if (!raceCommand || !raceCommand->parsed()) return std::nullopt;
  const auto& o = raceOptions;
  std::string error;
  if (!SceneOf(o.track, error)) return error;
  if (o.car) {
    try {
      CarModelByName(*o.car);
    } catch (const std::out_of_range&) {
      return fmt::format("--car: \"{}\" is no car; the cars are Vaz2107, Vaz21099, VazNiva, Vaz2108, Uaz469",
                         *o.car);
    }
  }
  if (o.color) {
    try {
      CarPainter::GetCarColorByColorName(*o.color);
    } catch (const std::out_of_range&) {
      return fmt::format(
          "--color: \"{}\" is no colour; the colours are Red, Blue, Magenta, White, Black, Green", *o.color);
    }
  }
  if (o.pursuit && *o.pursuit != "on" && *o.pursuit != "off")
    return fmt::format("--pursuit takes on or off, got \"{}\"", *o.pursuit);
  if (!app.headless && (o.json || o.maxSeconds || o.stats || o.fingerprint))
    return "--json, --stats, --fingerprint and --max-seconds need --headless";
  if (app.headless && app.frames)
    return "--frames does not go with a headless race, which runs until the finish (--max-seconds limits it)";
  return std::nullopt;
}

RaceRequest MakeRequest(const std::string& scene) {
  const auto& o = raceOptions;
  RaceRequest r;
  r.scene = scene;
  if (o.car) r.car = CarModelByName(*o.car);
  if (o.color) r.color = CarPainter::GetCarColorByColorName(*o.color);
  r.laps = o.laps;
  r.racers = o.racers;
  r.name = o.name;
  if (o.pursuit) r.pursuit = *o.pursuit == "on";
  r.autopilot = o.autopilot;
  r.stats = o.stats;
  r.fingerprint = o.fingerprint;
  r.runOn = o.fingerprint;
  if (o.maxSeconds) r.maxSeconds = *o.maxSeconds;
  return r;
}

// In a window the autopilot runs after every frame on the live race.
void WindowedAutopilot(Engine& engine, double) {
  static PlayerAutopilot autopilot;
  if (RaceManager* race = RaceManager::RaceManagerObject.Get()) autopilot.Step(engine, *race);
}

std::optional<int> RunRace(const CLI::App&, const AppOptions& app, Engine& engine) {
  if (!raceCommand || !raceCommand->parsed()) return std::nullopt;
  std::string error;
  const std::string scene = *SceneOf(raceOptions.track, error);
  if (!engine.HasScene(scene)) {
    // The track's file is bad; its warning, naming the fault, went out when the content was registered.
    std::fprintf(stderr, "garage-racer: the track scene \"%s\" could not be built (see the warning above)\n",
                 scene.c_str());
    return 1;
  }
  // The grid's size limits the racers; it is the track's data, so it is checked now.
  const int slots = LoadTrackGeometry(scene)->Data().gridSlots;
  const int maxRacers = std::min(slots, RaceManager::NamePoolSize + 1);
  if (raceOptions.racers && *raceOptions.racers > maxRacers) {
    PrintUsageError(fmt::format("--racers must be 1 to {} on {} (its grid and the opponents' names), got {}",
                                maxRacers, scene, *raceOptions.racers));
    return 2;
  }
  RaceRequest request = MakeRequest(scene);
  if (!app.headless) {
    ApplyRaceSettings(request);
    if (request.autopilot) engine.AddFrameListener(WindowedAutopilot);
    engine.LoadSceneNow(scene);
    return RunWindowed(engine, app);
  }
  RaceOutcome outcome = RunHeadlessRace(engine, request);
  if (outcome.fingerprint) {
    std::printf("%016llx\n", static_cast<unsigned long long>(*outcome.fingerprint));
    return outcome.end == RaceOutcome::End::Finished ? 0 : 3;
  }
  switch (outcome.end) {
    case RaceOutcome::End::Finished:
      std::fputs((raceOptions.json ? ResultsJson(outcome) : ResultsText(outcome)).c_str(), stdout);
      if (!outcome.stats) return 0;
      if (!raceOptions.json) std::fputs(("\n" + RaceStatsText(*outcome.stats)).c_str(), stdout);
      if (outcome.allFinished) return 0;
      std::fprintf(stderr, "garage-racer: not every car finished within %g simulated seconds\n",
                   request.maxSeconds);
      return 3;
    case RaceOutcome::End::TimeLimit:
      std::fprintf(stderr, "garage-racer: the race did not finish within %g simulated seconds\n",
                   request.maxSeconds);
      return 3;
    case RaceOutcome::End::NoRace:
      std::fprintf(stderr, "garage-racer: %s has no race to run (no race controller or no player car)\n",
                   scene.c_str());
      return 1;
  }
  return 1;
}

const CommandLineRegistration raceCommandPart{
    {.order = 40, .add = AddRace, .validate = ValidateRace, .run = RunRace}};

}  // namespace
}  // namespace gr
