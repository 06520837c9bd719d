// --script FILE: plays a UiScript (see platform/ui_script.hpp for the line format) from the start
// scene. Headless, the run ends with the script: exit 0 when every step passed, 1 with the failing
// line on stderr otherwise. In a window the steps play along while the player watches (demos,
// screenshots of later stages); a failing step prints its line. A script that cannot be read or
// parsed exits 2 before anything starts.
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "menu/game_script_commands.hpp"
#include "platform/engine.hpp"
#include "platform/ui_script.hpp"

namespace gr {
namespace {

// The option's value; the run hook reads it (AppOptions belongs to the core options).
std::string& ScriptPath() {
  static std::string path;
  return path;
}

void AddScriptOption(CLI::App& app, AppOptions&) {
  app.add_option_function<std::string>(
         "--script",
         [](const std::string& path) { ScriptPath() = NonEmptyValue("--script", path, "a file path"); },
         "play the automation script FILE from the start scene; headless, exit 0 when it passes")
      ->type_name("FILE");
}

std::optional<std::string> ValidateScript(const CLI::App& app, const AppOptions&) {
  if (ScriptPath().empty()) return std::nullopt;
  // A subcommand takes the run over, so the script would never play.
  for (const CLI::App* s : app.get_subcommands())
    return "--script plays from the start scene and does not go with " + s->get_name();
  return std::nullopt;
}

std::optional<int> RunScript(const CLI::App&, const AppOptions& options, Engine& engine) {
  const std::string& path = ScriptPath();
  if (path.empty() || options.listScenes) return std::nullopt;
  auto owned = std::make_shared<UiScript>();
  UiScript& script = *owned;
  AddGameScriptCommands(script);
  try {
    script.LoadFile(path);
  } catch (const UiScriptError& e) {
    PrintUsageError("script " + path + ": " + e.what());
    return 2;
  }
  if (!options.headless) {
    // The window's frames run it; the listener keeps the script alive as long as the engine.
    script.Attach(engine);
    engine.AddFrameListener([owned, path, reported = false](Engine&, double) mutable {
      if (reported || !owned->Error()) return;
      reported = true;
      std::fprintf(stderr, "garage-racer: script %s: %s\n", path.c_str(), owned->Error()->c_str());
    });
    return std::nullopt;
  }
  const std::string scene = StartScene(options, engine);
  if (!engine.LoadSceneNow(scene)) {
    PrintUsageError("unknown scene \"" + scene + "\"");
    return 2;
  }
  const int64_t frames = options.frames.value_or(0);
  if (script.Run(engine, frames == 0 ? INT64_MAX : frames)) {
    std::printf("script %s passed in %lld frames\n", path.c_str(), static_cast<long long>(script.Frames()));
    return 0;
  }
  std::fprintf(stderr, "garage-racer: script %s: %s\n", path.c_str(),
               script.Error().value_or("failed").c_str());
  return 1;
}

const CommandLineRegistration scriptOptionPart{
    {.order = 50, .add = AddScriptOption, .validate = ValidateScript, .run = RunScript}};

}  // namespace
}  // namespace gr
