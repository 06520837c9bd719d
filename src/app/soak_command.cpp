// garage-racer soak: many headless races in a row with random choices, each checked for sound
// results (see harness/soak.hpp). Prints a line per race and a summary; exits 1 when any race
// failed. The soak's settings live in a file of its own in the temporary folder, removed at the
// end, unless --settings names one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/command_line.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/soak.hpp"
#include "platform/engine.hpp"

namespace gr {
namespace {

SoakOptions soakOptions;
bool settingsGiven = false;
CLI::App* soakCommand = nullptr;

// A settings file of the soak's own in the temporary folder. A TMPDIR that names no folder is said
// in one line; the soak then uses /tmp, or keeps its settings in memory when there is none.
std::string SoakSettingsPath() {
  namespace fs = std::filesystem;
  const std::string file = "garage-racer-soak-" + std::to_string(getpid()) + ".db";
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (!ec && fs::is_directory(folder, ec)) return (folder / file).string();
  const char* tmpdir = std::getenv("TMPDIR");
  const bool fallback = fs::is_directory("/tmp", ec);
  if (tmpdir && *tmpdir)
    std::fprintf(stderr,
                 "garage-racer: soak: TMPDIR \"%s\" is not a folder; the soak's settings are kept %s\n",
                 tmpdir, fallback ? "in /tmp" : "in memory");
  return fallback ? (fs::path("/tmp") / file).string() : std::string(":memory:");
}

void AddSoak(CLI::App& app, AppOptions& options) {
  soakCommand =
      app.add_subcommand("soak", "run many headless races with random choices and check each one's results");
  soakCommand->fallthrough();  // --seed, --settings and --step of the main command apply
  soakCommand->add_option("--races", soakOptions.races, "races to run (default 20)")
      ->check(CLI::Range(1, 1000000))
      ->type_name("N");
  soakCommand->add_option("--max-laps", soakOptions.maxLaps, "most laps a race may have (default 3)")
      ->check(CLI::Range(1, 100))
      ->type_name("N");
  soakCommand->add_option("--max-racers", soakOptions.maxRacers, "most racers a race may have (default 21)")
      ->check(CLI::Range(1, 100))
      ->type_name("N");
  soakCommand
      ->add_option("--track", soakOptions.track, "race only this track scene (default: every track in turn)")
      ->check(CLI::IsMember(TrackSceneNames()))
      ->type_name("SCENE");
  soakCommand->callback([&options] {
    // Races have no window; and the player's own settings are not the soak's to change.
    options.headless = true;
    settingsGiven = !options.settingsPath.empty();
    if (options.settingsPath.empty()) options.settingsPath = SoakSettingsPath();
  });
}

std::optional<std::string> ValidateSoak(const CLI::App&, const AppOptions& options) {
  if (!soakCommand || !soakCommand->parsed()) return std::nullopt;
  if (options.frames) return "--frames does not go with soak: every race runs until it is over";
  return std::nullopt;
}

std::optional<int> RunSoakCommand(const CLI::App&, const AppOptions& options, Engine& engine) {
  if (!soakCommand || !soakCommand->parsed()) return std::nullopt;
  int exit = RunSoak(engine, options.seed, soakOptions);
  if (!settingsGiven && options.settingsPath != ":memory:") {
    std::error_code ec;
    for (const char* side : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(options.settingsPath + side, ec);
  }
  return exit;
}

const CommandLineRegistration soakCommandPart{
    {.order = 50, .add = AddSoak, .validate = ValidateSoak, .run = RunSoakCommand}};

}  // namespace
}  // namespace gr
