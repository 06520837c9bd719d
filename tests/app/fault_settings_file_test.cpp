// The game started on a settings file that is damaged, not a database, unwritable or on a full
// disk: it starts the garage menu, says what happened in one line on stderr, plays a race from
// the menu, and loses nothing: a damaged file is kept aside byte for byte, a sound one that
// cannot be written still holds its values afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings_store.hpp"

namespace gr {
namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(GR_BINARY_DIR) + "/garage-racer";

struct GameRun {
  int exitCode = -1;
  std::string out, err;
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Runs the game; `fileSizeLimit` caps the size of files it may write (a disk that is full).
GameRun RunGame(const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  GameRun r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (fileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
      rlimit lim{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<std::string> all = {kGame};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kGame.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  // Both pipes are small; read stderr fully after stdout (the game writes little to either).
  r.out = ReadAll(out[0]);
  r.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

const std::map<std::string, std::string> kStored = {
    {"CarColorIndex", "3"},    {"LapsCountIndex", "0"},
    {"RacersCountIndex", "0"}, {"PlayerName", "Stored \"name\" {0}"},
    {"IsPursuitOn", "False"},  {"Padding", std::string(20000, 'x')}};

void WriteSoundDatabase(const fs::path& p) {
  SettingsStore store(p.string());
  ASSERT_TRUE(store.Persistent());
  for (auto& [k, v] : kStored) store.Set(k, v);
  store.Flush();
}

void ExpectStoredValues(const fs::path& p) {
  SettingsStore store(p.string());
  for (auto& [k, v] : kStored) EXPECT_EQ(store.Get(k), v) << k << " was lost";
}

// A file or folder path on a filesystem of our own (tmpfs), when this process may mount.
class OwnMount {
 public:
  explicit OwnMount(const fs::path& dir, const char* options) : dir_(dir) {
    fs::create_directories(dir);
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, options) == 0;
  }
  ~OwnMount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  bool RemountReadOnly() {
    return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

// Fills the filesystem of `dir` until nothing more can be written.
void FillUp(const fs::path& dir) {
  int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  for (std::string small(1, 'f'); write(fd, small.data(), 1) > 0;) {
  }
  close(fd);
}

class FaultySettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("gr_fault_settings_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    script_ = dir_ / "race.script";
    // From the menu to a race (stored choices or the first options: one lap, alone) and its results.
    WriteBytes(script_, "press ButtonOk\npress ButtonOk\nautopilot on\nwait-until-results 36000\n");
  }
  void TearDown() override {
    mount_.reset();
    fs::remove_all(dir_);
  }

  // The game on `settings`: the menu's 60 frames, then a race from the menu. Both exit 0 and
  // say what happened in exactly one line on stderr, naming the file.
  void ExpectPlays(const fs::path& settings, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    GameRun menu =
        RunGame({"--headless", "--settings", settings.string(), "--scene", "SceneMainMenu", "--frames", "60"},
                fileSizeLimit);
    EXPECT_EQ(menu.exitCode, 0) << menu.err;
    auto lines = menu.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << "stderr:\n" << menu.err;
    EXPECT_NE(lines[0].find(settings.string()), std::string::npos) << lines[0];
    firstLine_ = lines[0];

    GameRun race = RunGame(
        {"--headless", "--settings", settings.string(), "--script", script_.string(), "--frames", "40000"},
        fileSizeLimit);
    EXPECT_EQ(race.exitCode, 0) << race.out << race.err;
    EXPECT_LE(race.ErrLines().size(), 1u) << "stderr:\n" << race.err;
  }

  // The damaged file's bytes are kept under a name next to it.
  void ExpectKeptAside(const fs::path& settings, const std::string& bytes) {
    bool found = false;
    for (auto& e : fs::directory_iterator(settings.parent_path()))
      if (e.path().filename().string().rfind(settings.filename().string() + ".broken", 0) == 0 &&
          e.path().string().find("-wal") == std::string::npos &&
          e.path().string().find("-shm") == std::string::npos && FileBytes(e.path()) == bytes)
        found = true;
    EXPECT_TRUE(found) << "the damaged file's bytes are nowhere: " << firstLine_;
  }

  fs::path dir_, script_;
  std::unique_ptr<OwnMount> mount_;
  std::string firstLine_;
};

struct Damage {
  const char* name;
  std::function<std::string(const std::string& sound)> make;  // from a sound file's bytes
};

TEST_F(FaultySettingsFile, DamagedFilesAreKeptAsideAndTheGamePlays) {
  const Damage damages[] = {
      {"truncated to half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
      {"truncated inside the header", [](const std::string& s) { return s.substr(0, 50); }},
      {"zero-filled", [](const std::string& s) { return std::string(s.size(), '\0'); }},
      {"a text file", [](const std::string&) { return std::string("CarColorIndex=3\nPlayerName=me\n"); }},
      {"binary noise",
       [](const std::string& s) {
         std::string out(s.size(), '\0');
         uint32_t x = 12345;
         for (auto& c : out) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
         return out;
       }},
  };
  const fs::path sound = dir_ / "sound.db";
  WriteSoundDatabase(sound);
  const std::string soundBytes = FileBytes(sound);
  ASSERT_GT(soundBytes.size(), 8192u);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const fs::path settings = dir_ / (std::string("settings_") + std::to_string(&d - damages) + ".db");
    const std::string bytes = d.make(soundBytes);
    WriteBytes(settings, bytes);
    ExpectPlays(settings);
    ExpectKeptAside(settings, bytes);
  }
}

// A page damaged inside a sound header: the integrity check finds several faults, and the player
// still gets one line, not the check's whole report.
TEST_F(FaultySettingsFile, DamagedPageIsReportedInOneLine) {
  const fs::path settings = dir_ / "settings.db";
  WriteSoundDatabase(settings);
  std::string bytes = FileBytes(settings);
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096 + 100; i < 4096 + 400; ++i) bytes[i] = '\x5a';
  WriteBytes(settings, bytes);
  ExpectPlays(settings);
  ExpectKeptAside(settings, bytes);
}

TEST_F(FaultySettingsFile, UnusablePathsPlayInMemory) {
  // A folder where the file should be, and a file where its folder should be.
  const fs::path folder = dir_ / "folder.db";
  fs::create_directories(folder / "inside");
  ExpectPlays(folder);
  EXPECT_TRUE(fs::is_directory(folder / "inside")) << "the folder was moved or emptied";

  const fs::path notADir = dir_ / "plain";
  WriteBytes(notADir, "keep me");
  ExpectPlays(notADir / "settings.db");
  EXPECT_EQ(FileBytes(notADir), "keep me");
}

TEST_F(FaultySettingsFile, ReadOnlyFileKeepsItsValues) {
  const fs::path mountDir = dir_ / "ro";
  fs::path settings;
  if (geteuid() == 0) {
    mount_ = std::make_unique<OwnMount>(mountDir, "size=1m");
    if (!mount_->Mounted()) GTEST_SKIP() << "root without mount rights: no way to make a file read-only";
    settings = mountDir / "settings.db";
    WriteSoundDatabase(settings);
    ASSERT_TRUE(mount_->RemountReadOnly());
  } else {
    fs::create_directories(mountDir);
    settings = mountDir / "settings.db";
    WriteSoundDatabase(settings);
    fs::permissions(settings, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(mountDir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const std::string before = FileBytes(settings);
  ExpectPlays(settings);
  EXPECT_EQ(FileBytes(settings), before);
  ExpectStoredValues(settings);
  if (geteuid() != 0) fs::permissions(mountDir, fs::perms::owner_all);
}

TEST_F(FaultySettingsFile, FullDiskKeepsTheStoredValues) {
  const fs::path diskDir = dir_ / "disk";
  mount_ = std::make_unique<OwnMount>(diskDir, "size=256k");
  const fs::path settings = diskDir / "settings.db";
  if (mount_->Mounted()) {
    WriteSoundDatabase(settings);
    FillUp(diskDir);
    ExpectPlays(settings);
    fs::remove(diskDir / "filler");
  } else {
    // No tmpfs of our own: a file size limit of the current size makes every write fail alike.
    mount_.reset();
    fs::create_directories(diskDir);
    WriteSoundDatabase(settings);
    ExpectPlays(settings, static_cast<rlim_t>(fs::file_size(settings)));
  }
  ExpectStoredValues(settings);
  EXPECT_FALSE(fs::exists(settings.string() + ".broken")) << "a sound file on a full disk was moved aside";
}

}  // namespace
}  // namespace gr
