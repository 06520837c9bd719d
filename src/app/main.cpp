// garage-racer: the game's executable, windowed or headless.
//
// The command line is assembled from parts (core_options.cpp and one file per subcommand);
// main only puts the pieces together: parse, make the engine, register the content, run.
#include <cstdio>

#include "app/command_line.hpp"
#include "app/display.hpp"
#include "app/windowed.hpp"
#include "content/content.hpp"
#include "platform/audio/audio_service.hpp"
#include "platform/engine.hpp"
#include "platform/files.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

int RunHeadless(Engine& engine, const AppOptions& options) {
  const int64_t frames = options.frames.value_or(600);
  engine.RunFrames(frames == 0 ? INT64_MAX : frames);
  return 0;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

int Main(int argc, char** argv) {
  CLI::App app{"Garage Racer: a small 3D racing game", "garage-racer"};
  app.set_version_flag("--version", "garage-racer 0.1");
  AppOptions options;
  if (auto exit = ParseCommandLine(app, options, argc, argv)) return *exit;
  Log::SetVerbose(options.verbose);

  // The data first: without its tracks and cars no part of the game can start.
  if (std::string error; !AssetFolder::Locate(options.assets, &error)) {
    std::fprintf(stderr, "garage-racer: %s\n", error.c_str());
    return 1;
  }
  Log::Write("game data: " + AssetFolder::Path());

  // Before anything else starts (content, sound): without a display a windowed run cannot start
  // at all, and the one line saying so should be all that is printed.
  if (!options.headless && !options.listScenes && !InitVideoOrExplain()) return 1;

  Engine engine(ToEngineOptions(options));
  engine.RegisterScene("Empty", [](Scene&) {});
  RegisterContent(engine);
  AttachAudio(engine);  // nothing headless
  for (auto* part : CommandLineParts())
    if (part->run)
      if (auto exit = part->run(app, options, engine)) return *exit;

  const std::string scene = StartScene(options, engine);
  if (!engine.HasScene(scene)) {
    PrintUsageError("unknown scene \"" + scene + "\"; the scenes are: " + Join(engine.SceneNames()));
    return 2;
  }
  engine.LoadSceneNow(scene);
  return options.headless ? RunHeadless(engine, options) : RunWindowed(engine, options);
}

}  // namespace
}  // namespace gr

int main(int argc, char** argv) { return gr::Main(argc, argv); }
