// The core options every run understands: how to run (window or headless), what to start, and
// where settings live. Subcommands and further options register in files of their own.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/command_line.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

void AddCoreOptions(CLI::App& app, AppOptions& o) {
  app.add_flag("--headless", o.headless, "run without a window, on a fixed frame step and a simulated clock");
  app.add_option_function<std::string>(
         "--scene", [&o](const std::string& name) { o.scene = name; },
         "scene to start (default: the garage menu, or \"Empty\" when there is none; see --list-scenes)")
      ->type_name("NAME");
  app.add_option_function<int64_t>(
         "--frames",
         [&o](const int64_t& n) {
           if (n < 0)
             throw CLI::ValidationError("--frames", "must be 0 or more (got " + std::to_string(n) + ")");
           o.frames = n;
         },
         "frames to run, then exit; 0 runs until the game quits (default: 600 headless, until quit in a "
         "window)")
      ->type_name("N");
  app.add_option_function<std::string>(
         "--seed",
         [&o](const std::string& text) {
           // Strictly digits: CLI11's own conversion would wrap "-1" and saturate overflows.
           uint64_t v = 0;
           auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
           if (text.empty() || ec != std::errc() || end != text.data() + text.size())
             throw CLI::ValidationError(
                 "--seed", "must be a whole number from 0 to 18446744073709551615 (got " + text + ")");
           o.seed = v;
         },
         "seed of the random source (default 1); the same seed replays the same run")
      ->type_name("S");
  app.add_option_function<double>(
         "--step",
         [&o](const double& s) {
           if (!(s > 0.0 && s <= 1.0))
             throw CLI::ValidationError("--step", "must be more than 0 and at most 1 second (got " +
                                                      CLI::detail::to_string(s) + ")");
           o.step = s;
         },
         "headless frame step in seconds, 0 < SECONDS <= 1 (default 1/60)")
      ->type_name("SECONDS");
  app.add_option("--settings", o.settingsPath,
                 "settings database file (default: $GR_SETTINGS, else "
                 "$XDG_DATA_HOME/garage-racer/settings.db; headless without either: memory only); "
                 ":memory: keeps nothing")
      ->type_name("PATH");
  app.add_option_function<std::string>(
         "--lang", [&o](const std::string& code) { o.language = ParseLanguage(code); },
         "language of the game's texts, overriding the device's")
      ->check(CLI::IsMember({"en", "ru"}).description(""))
      ->type_name("en|ru");
  app.add_flag("--verbose", o.verbose, "write the debug log to stderr");
  app.add_flag("--list-scenes", o.listScenes, "print the names of the scenes and exit");
}

std::optional<int> ListScenes(const CLI::App&, const AppOptions& o, Engine& engine) {
  if (!o.listScenes) return std::nullopt;
  for (auto& name : engine.SceneNames()) std::printf("%s\n", name.c_str());
  return 0;
}

const CommandLineRegistration registration{{.order = 0, .add = AddCoreOptions, .run = ListScenes}};

}  // namespace

EngineOptions ToEngineOptions(const AppOptions& o) {
  EngineOptions e;
  e.headless = o.headless;
  e.fixedStep = o.step;
  e.seed = o.seed;
  e.settingsPath = o.settingsPath;
  e.language = o.language;
  return e;
}

std::string StartScene(const AppOptions& o, const Engine& engine) {
  if (o.scene) return *o.scene;
  return engine.HasScene("SceneMainMenu") ? "SceneMainMenu" : "Empty";
}

}  // namespace gr
