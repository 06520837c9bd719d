// Where the game finds its data when it runs: a named folder (--assets, GR_ASSETS), the folder
// beside the executable when the binary is moved out of the build tree, and one line with exit
// code 1 when there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_process.hpp"
#include "platform/files.hpp"

namespace gr {
namespace {

namespace fs = std::filesystem;

class AssetFolderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gr_assets_run_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "elsewhere");
    // A copy of the game outside the build tree: it may not fall back on the sources' data.
    fs::copy_file(GR_BINARY_DIR "/garage-racer", dir / "bin/garage-racer");
  }
  void TearDown() override { fs::remove_all(dir); }

  GameOutcome Moved(const std::string& args, const std::string& env = "") {
    return RunGameProcess((dir / "bin/garage-racer").string(), args, env, (dir / "elsewhere").string());
  }
  void ExpectOneLineAndExitOne(const GameOutcome& r, const std::string& names) {
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_EQ(r.err.rfind("garage-racer: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(names), std::string::npos) << r.err;
  }

  fs::path dir;
};

TEST_F(AssetFolderRun, AMovedGameWithoutItsDataSaysSoInOneLine) {
  ExpectOneLineAndExitOne(Moved("--headless --frames 1"), (dir / "share/garage-racer").string());
  ExpectOneLineAndExitOne(Moved("--headless --frames 1 --assets " + (dir / "nowhere").string()),
                          (dir / "nowhere").string());
  ExpectOneLineAndExitOne(Moved("--headless --frames 1", "GR_ASSETS=" + (dir / "elsewhere").string()),
                          "GR_ASSETS");
  const GameOutcome empty = Moved("--headless --assets ''");
  EXPECT_EQ(empty.code, 2) << empty.err;
}

TEST_F(AssetFolderRun, AMovedGameFindsItsDataBesideItOrWhereItIsTold) {
  // A track scene reads its track file: the run passes only if the data was found.
  const std::string race = "--headless --scene SceneDesert --frames 30";
  fs::create_directories(dir / "share");
  fs::copy(AssetFolder::Path(), dir / "share/garage-racer", fs::copy_options::recursive);
  GameOutcome r = Moved(race);
  EXPECT_EQ(r.code, 0) << r.err;

  fs::rename(dir / "share/garage-racer", dir / "data");
  r = Moved(race + " --assets " + (dir / "data").string());
  EXPECT_EQ(r.code, 0) << r.err;
  r = Moved(race, "GR_ASSETS=" + (dir / "data").string());
  EXPECT_EQ(r.code, 0) << r.err;
  // Relative to the working folder, as a path on the command line is.
  r = Moved(race + " --assets ../data");
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace gr
