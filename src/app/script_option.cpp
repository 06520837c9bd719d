// --script FILE: a headless run that plays a UiScript (see platform/ui_script.hpp for the line
// format) from the start scene and exits 0 when every step passed, 1 with the failing line on
// stderr otherwise, 2 for a script that cannot be read or parsed.
#include <cstdio>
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
  app.add_option("--script", ScriptPath(),
                 "play the automation script FILE headless from the start scene; exit 0 when it passes")
      ->type_name("FILE");
}

std::optional<std::string> ValidateScript(const CLI::App&, const AppOptions& options) {
  if (!ScriptPath().empty() && !options.headless) return "--script needs --headless";
  return std::nullopt;
}

std::optional<int> RunScript(const CLI::App&, const AppOptions& options, Engine& engine) {
  const std::string& path = ScriptPath();
  if (path.empty() || options.listScenes) return std::nullopt;
  UiScript script;
  AddGameScriptCommands(script);
  try {
    script.LoadFile(path);
  } catch (const UiScriptError& e) {
    PrintUsageError("script " + path + ": " + e.what());
    return 2;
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
  std::fprintf(stderr, "garage-racer: script %s: %s\n", path.c_str(), script.Error().value_or("failed").c_str());
  return 1;
}

const CommandLineRegistration registration{
    {.order = 50, .add = AddScriptOption, .validate = ValidateScript, .run = RunScript}};

}  // namespace
}  // namespace gr
