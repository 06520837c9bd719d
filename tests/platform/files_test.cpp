// Files: reading whole files, and finding the game's data folder: a named folder (--assets,
// GR_ASSETS) must hold the data, the build tree's programs find the sources' data, and a failed
// look-up says what is missing and keeps the folder in use.
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gr {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gr_files_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (const char* env = std::getenv("GR_ASSETS")) savedEnv = env;
    unsetenv("GR_ASSETS");
  }
  void TearDown() override {
    if (savedEnv)
      setenv("GR_ASSETS", savedEnv->c_str(), 1);
    else
      unsetenv("GR_ASSETS");
    // Back to the folder every other test uses.
    std::string error;
    ASSERT_TRUE(AssetFolder::Locate("", &error)) << error;
    fs::remove_all(dir);
  }
  // A folder laid out like the game's data.
  fs::path DataFolder(const std::string& name) {
    fs::create_directories(dir / name / "tracks");
    fs::create_directories(dir / name / "cars");
    return dir / name;
  }

  fs::path dir;
  std::optional<std::string> savedEnv;
};

TEST_F(FilesTest, ReadsAWholeFileOrSaysWhyNot) {
  const std::string text("line one\nline two\0with a zero byte\n", 34);
  std::ofstream(dir / "data.txt", std::ios::binary) << text;
  std::string error;
  EXPECT_EQ(ReadWholeFile((dir / "data.txt").string(), &error), text);
  std::ofstream(dir / "empty.txt");
  EXPECT_EQ(ReadWholeFile((dir / "empty.txt").string()), "");

  for (const fs::path& bad : {dir / "missing.txt", dir}) {
    error.clear();
    EXPECT_EQ(ReadWholeFile(bad.string(), &error), std::nullopt) << bad;
    EXPECT_EQ(error.find(bad.string()), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST_F(FilesTest, TheBuildTreeFindsTheSourcesData) {
  std::string error;
  ASSERT_TRUE(AssetFolder::Locate("", &error)) << error;
  EXPECT_TRUE(AssetFolder::HoldsData(AssetFolder::Path())) << AssetFolder::Path();
  EXPECT_EQ(fs::path(AssetFolder::Path()).filename(), "assets");
  EXPECT_TRUE(fs::exists(AssetFolder::File("cars/tunings.txt"))) << AssetFolder::File("cars/tunings.txt");
}

TEST_F(FilesTest, ANamedFolderIsUsedAndMustHoldTheData) {
  const fs::path mine = DataFolder("mine");
  std::string error;
  ASSERT_TRUE(AssetFolder::Locate(mine.string(), &error)) << error;
  EXPECT_EQ(AssetFolder::Path(), mine.string());
  EXPECT_EQ(AssetFolder::File("tracks/A.track"), (mine / "tracks/A.track").string());

  // GR_ASSETS when no folder is chosen; the chosen one wins over it.
  const fs::path other = DataFolder("other");
  setenv("GR_ASSETS", other.string().c_str(), 1);
  ASSERT_TRUE(AssetFolder::Locate("", &error)) << error;
  EXPECT_EQ(AssetFolder::Path(), other.string());
  ASSERT_TRUE(AssetFolder::Locate(mine.string(), &error)) << error;
  EXPECT_EQ(AssetFolder::Path(), mine.string());

  // A named folder that is missing or holds something else fails, naming it and who named it,
  // and the folder in use stays.
  fs::create_directories(dir / "empty");
  std::ofstream(dir / "file");
  struct Case {
    std::string chosen, env, says;
  } cases[] = {
      {(dir / "nowhere").string(), "", "--assets"}, {(dir / "empty").string(), "", "--assets"},
      {(dir / "file").string(), "", "--assets"},    {"", (dir / "nowhere").string(), "GR_ASSETS"},
      {"", (dir / "empty").string(), "GR_ASSETS"},
  };
  for (const Case& c : cases) {
    if (c.env.empty())
      unsetenv("GR_ASSETS");
    else
      setenv("GR_ASSETS", c.env.c_str(), 1);
    error.clear();
    EXPECT_FALSE(AssetFolder::Locate(c.chosen, &error)) << c.chosen << c.env;
    const std::string named = c.chosen.empty() ? c.env : c.chosen;
    EXPECT_NE(error.find(named), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(AssetFolder::Path(), mine.string());
  }
}

}  // namespace
}  // namespace gr
