// A whole play-through, headless and scripted: choices in the garage menu, a race driven by the
// autopilot to its results, OK back to the menu with the choices restored, and a second process
// on the same settings file that finds them restored again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/content.hpp"
#include "menu/game_script_commands.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/ui_script.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// The restored choices, as the menu shows them and as the store holds them.
constexpr const char* kRestored = R"(
expect-scene SceneMainMenu
expect-text ColorDropdown Blue
expect-text LapCountDropdown 1
expect-text RacersCountDropdown 2
expect-text PlayerNameInput Иван Петров
expect-toggle PursuitToggle off
expect-setting CarColorIndex 1
expect-setting LapsCountIndex 0
expect-setting RacersCountIndex 1
expect-setting PlayerName Иван Петров
expect-setting IsPursuitOn False
)";

class PlaythroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("gr_playthrough_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    settings = (dir / "settings.db").string();
    std::filesystem::remove(settings);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  std::string settings;
};

TEST_F(PlaythroughTest, MenuToResultsAndBackKeepsTheChoicesAcrossRuns) {
  {
    EngineOptions options;
    options.settingsPath = settings;
    Engine engine(options);
    RegisterContent(engine);
    ASSERT_TRUE(engine.LoadSceneNow("SceneMainMenu"));

    UiScript script;
    AddGameScriptCommands(script);
    script.Load(std::string(R"(
# the car stage: the Niva in blue
wait 2
press ButtonNext
choose ColorDropdown Blue
press ButtonOk
# the track stage: the desert, one lap against one opponent, no police
press ButtonNext
choose LapCountDropdown 1
choose RacersCountDropdown 2
type PlayerNameInput Иван Петров
toggle PursuitToggle off
autopilot on
press ButtonOk
wait-scene SceneDesert
wait-until-results
wait-object ButtonOk
press ButtonOk
wait-scene SceneMainMenu
wait 2
)") + kRestored);
    const bool passed = script.Run(engine, 200000);
    ASSERT_TRUE(passed) << script.Error().value_or("");

    ASSERT_TRUE(RaceManager::Results.has_value());
    EXPECT_EQ(RaceManager::Results->size(), 2u);
    bool playerListed = false;
    for (const auto& [name, time] : *RaceManager::Results)
      playerListed |= name == std::optional<std::string>("Иван Петров");
    EXPECT_TRUE(playerListed);
    EXPECT_EQ(RaceManager::PlayerCarModel, CarModel::VazNiva);
    EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Blue);
    EXPECT_FALSE(RaceManager::IsPursuitOn);
  }

  // A second run of the game on the same settings file.
  const std::filesystem::path binary = std::filesystem::path(GR_BINARY_DIR) / "garage-racer";
  ASSERT_TRUE(std::filesystem::exists(binary)) << binary << " is not built";
  const std::string scriptFile = (dir / "restored.script").string();
  std::ofstream(scriptFile) << "wait 2\n" << kRestored;
  const std::string command = "\"" + binary.string() + "\" --headless --settings \"" + settings +
                              "\" --script \"" + scriptFile + "\" > \"" + (dir / "out.txt").string() +
                              "\" 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream out(dir / "out.txt");
  const std::string output((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

}  // namespace
}  // namespace gr
