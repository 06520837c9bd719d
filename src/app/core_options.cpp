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

// The callbacks hold a reference to o and run during app.parse, so the same AppOptions object must
// still exist then.
void AddCoreOptions(CLI::App& app, AppOptions& o) {
  app.add_flag("--headless", o.headless, "run without a window, on a fixed frame step and a simulated clock");
  app.add_option_function<std::string>(
         "--scene", [&o](const std::string& name) { o.scene = name; },
         "scene to start (default: the garage menu, or \"Empty\" when there is none; see --list-scenes)")
      ->type_name("NAME");
  // An explicit 0 is stored as a value and so stays distinct from an absent option: RunHeadless
  // turns 0 into INT64_MAX frames and absent into 600.
  app.add_option_function<std::string>(
         "--frames",
         [&o](const std::string& text) { o.frames = WholeNumberValue("--frames", text, 0, INT64_MAX); },
         "frames to run, then exit; 0 runs until the game quits (default: 600 headless, until quit in a "
         "window)")
      ->type_name("N");
  app.add_option_function<std::string>(
         "--seed",
         [&o](const std::string& text) {
           // Strictly digits: CLI11's own conversion would wrap "-1" and saturate overflows.
           uint64_t v = 0;
           // Parsing goes into a local, so o.seed keeps its earlier value when the text is
           // refused.
           auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
           if (text.empty() || ec != std::errc() || end != text.data() + text.size())
             throw CLI::ValidationError("--seed",
                                        "must be a whole number from 0 to 18446744073709551615 (got " +
                                            (text.empty() ? "an empty value" : "\"" + text + "\"") + ")");
           o.seed = v;
         },
         "seed of the random source (default 1); the same seed replays the same run")
      ->type_name("S");
  app.add_option_function<std::string>(
         "--step",
         [&o](const std::string& text) {
           // Both limits are themselves allowed. The help text below spells them out by hand, so
           // it has to change together with the two constants.
           o.step = SecondsValue("--step", text, AppOptions::kShortestStep, true, AppOptions::kLongestStep);
         },
         "headless frame step in seconds, from 0.0001 to 1 (default 1/60)")
      ->type_name("SECONDS");
  app.add_option_function<std::string>(
         "--settings",
         [&o](const std::string& path) { o.settingsPath = NonEmptyValue("--settings", path, "a file path"); },
         "settings database file (default: $GR_SETTINGS, else "
         "$XDG_DATA_HOME/garage-racer/settings.db; headless without either: memory only); "
         ":memory: keeps nothing")
      ->type_name("PATH");
  // CLI11 applies the check before it calls the callback, so ParseLanguage receives only "en" or
  // "ru". The empty description keeps the check from adding its own list to the help beside the
  // type name.
  app.add_option_function<std::string>(
         "--lang", [&o](const std::string& code) { o.language = ParseLanguage(code); },
         "language of the game's texts, overriding the device's")
      ->check(CLI::IsMember({"en", "ru"}).description(""))
      ->type_name("en|ru");
  app.add_flag("--verbose", o.verbose, "write the debug log to stderr");
  app.add_flag("--list-scenes", o.listScenes, "print the names of the scenes and exit");
}

// Subcommands run instead of the normal start: one at a time, and never with a start scene.
std::optional<std::string> ValidateCore(const CLI::App& app, const AppOptions& o) {
  // Called without a filter, this returns the subcommands given on the command line, not all that
  // are registered.
  const std::vector<CLI::App*> subcommands = app.get_subcommands();
  if (subcommands.size() > 1) {
    std::string names;
    for (const CLI::App* s : subcommands) names += (names.empty() ? "" : " and ") + s->get_name();
    return "one subcommand at a time, got " + names;
  }
  // At most one subcommand is left at this point, so front() is the one that conflicts with
  // --scene.
  if (!subcommands.empty() && o.scene)
    return "--scene does not go with " + subcommands.front()->get_name() +
           ", which loads the scenes it needs";
  return std::nullopt;
}

// Returning 0 makes main stop before it loads a scene. The list includes "Empty", which main
// registers before it calls the run hooks.
std::optional<int> ListScenes(const CLI::App&, const AppOptions& o, Engine& engine) {
  if (!o.listScenes) return std::nullopt;
  for (auto& name : engine.SceneNames()) std::printf("%s\n", name.c_str());
  return 0;
}

// Order 0 runs ListScenes ahead of the race (40) and script (50) hooks, so --list-scenes wins when
// it is combined with either.
const CommandLineRegistration coreOptionsPart{
    {.order = 0, .add = AddCoreOptions, .validate = ValidateCore, .run = ListScenes}};

}  // namespace

// Copies only what the engine is built from; main reads verbose, assets and listScenes itself, and
// the scene and frame count are used after the engine exists.
EngineOptions ToEngineOptions(const AppOptions& o) {
  EngineOptions e;
  e.headless = o.headless;
  e.fixedStep = o.step;
  e.seed = o.seed;
  e.settingsPath = o.settingsPath;
  e.language = o.language;
  return e;
}

// A requested name is returned unchecked, so the caller has to test that it exists, as main does
// with HasScene. Call this after the content is registered, or the main menu is not found and the
// result is "Empty".
std::string StartScene(const AppOptions& o, const Engine& engine) {
  if (o.scene) return *o.scene;
  return engine.HasScene("SceneMainMenu") ? "SceneMainMenu" : "Empty";
}

}  // namespace gr
