// garage-racer: the game's executable, windowed or headless.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Garage Racer: a small 3D racing game"};
  bool headless = false;
  std::string sceneName = "Empty";
  int64_t frames = 0;
  uint64_t seed = 1;
  std::string settingsPath;
  std::string lang;
  bool verbose = false;
  app.add_flag("--headless", headless, "run without a window, on a fixed frame step and a simulated clock");
  app.add_option("--scene", sceneName, "scene to start");
  app.add_option("--frames", frames, "frames to run, then exit (0 runs until quit)")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", seed, "seed of the random source");
  app.add_option("--settings", settingsPath, "settings database file");
  app.add_option("--lang", lang, "language: en or ru")->check(CLI::IsMember({"en", "ru"}));
  app.add_flag("--verbose", verbose, "write the debug log to stderr");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "garage-racer: %s (see --help)\n", e.what());
    return 2;
  }
  gr::Log::SetVerbose(verbose);
  gr::EngineOptions opt;
  opt.headless = headless;
  opt.seed = seed;
  opt.settingsPath = settingsPath;
  if (!lang.empty()) opt.language = gr::ParseLanguage(lang);
  gr::Engine engine(opt);
  engine.RegisterScene("Empty", [](gr::Scene&) {});
  if (!engine.LoadSceneNow(sceneName)) return 2;
  engine.RunFrames(frames > 0 ? frames : 600);
  return 0;
}
