// The soak: a race that cannot run fails on its own, and the soak goes on with the next one from a
// fresh garage menu instead of hanging.
#include "harness/soak.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "content/scenes/colour_materials.hpp"
#include "content/scenes/menu_scene.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

TEST(Soak, ATrackSceneThatDoesNotLoadFailsItsRaceAndTheSoakGoesOn) {
  RaceManager::ResetStaticPart();
  EngineOptions options;
  options.headless = true;
  options.settingsPath = ":memory:";
  Engine engine(options);
  RegisterColourMaterials();
  RegisterMenuScene(engine);
  // Every track but one, as when that track's file is damaged and its scene is left out.
  const std::string missing = "SceneDesert";
  for (const std::string& name : TrackSceneNames()) {
    if (name == missing) continue;
    auto geometry = LoadTrackGeometry(name);
    auto assets = std::make_shared<std::shared_ptr<const TrackAssets>>();
    engine.RegisterScene(name, [geometry, assets](Scene& scene) {
      if (!*assets) *assets = MakeTrackAssets(geometry);
      BuildTrackScene(scene, **assets);
    });
  }
  SoakOptions soak;
  soak.races = 9;  // every track once, and one more after the failure
  soak.maxLaps = 1;
  soak.maxRacers = 2;
  ::testing::internal::CaptureStdout();
  const int exit = RunSoak(engine, 5, soak);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit, 1);
  int failed = 0, passed = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("soak: race ", 0) != 0) continue;
    const bool onMissing = line.find(missing) != std::string::npos;
    const bool ok = line.size() >= 2 && line.find(": ok") != std::string::npos;
    EXPECT_EQ(ok, !onMissing) << line;
    failed += !ok;
    passed += ok;
  }
  EXPECT_GE(failed, 1) << out;
  EXPECT_GE(passed, 7) << out;
  EXPECT_NE(out.find("did not load"), std::string::npos) << out;
  RaceManager::ResetStaticPart();
}

}  // namespace
}  // namespace gr
