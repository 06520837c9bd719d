// The settings store: what survives a reopen, what a bad file or a write-protected place does to
// it, and that keys and values are only ever text.
#include "platform/settings_store.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/log.hpp"

namespace gr {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes so that comparisons are exact. A file that cannot be opened reads as
// an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream closes on return, so a store opened next sees all the
// bytes.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Counts lines, not occurrences: a line that holds the part twice still adds 1.
int LogLinesContaining(std::string_view part) {
  int n = 0;
  for (auto& l : Log::Lines()) n += l.find(part) != std::string::npos;
  return n;
}

// Runs `body` in a forked child, as "nobody" when asked; the child's gtest failures print there and
// fail this test through its exit code.
void InChild(const std::function<void()>& body, bool unprivileged) {
  // fork copies unwritten stdio buffers, so text still waiting here would otherwise be printed by
  // both processes.
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Code 3 keeps a failed drop apart from the 1 of a failed check.
    if (unprivileged && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    body();
    // _exit skips the usual flushing of stdio, so the child's failure messages would be lost
    // without this. It also keeps the child from returning into the parent's test run.
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop to an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (see above)";
}

// Runs `body` where file permissions bind: as is for a normal user, as "nobody" for root (CI).
void AsUnprivileged(const std::function<void()>& body) {
  // Root passes over file permission bits, so a write-protected file would still be writable and
  // the body would test nothing.
  if (geteuid() != 0)
    body();
  else
    InChild(body, true);
}

// Gives each test a folder of its own, named after the process and the test, so that runs side by
// side do not share files. `path` is where the store goes, and the log starts empty so that tests
// can count its lines exactly.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("gr_settings_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unprivileged child must be able to work in here.
    fs::permissions(dir, fs::perms::all);
    path = (dir / "settings.db").string();
    Log::Clear();
  }
  void TearDown() override {
    std::error_code ec;
    // Permissions come back first, since the contents of a locked folder cannot be deleted. The
    // error_code forms keep a failed cleanup from throwing out of TearDown.
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) fs::permissions(e.path(), fs::perms::all, ec);
    fs::remove_all(dir, ec);
  }
  // A store file holding these values, written and flushed.
  void MakeStore(const std::vector<std::pair<std::string, std::string>>& values) {
    // The store lives only in this function, so the file is closed again before a test reads,
    // damages or reopens it.
    SettingsStore s(path);
    ASSERT_TRUE(s.Persistent());
    for (auto& [k, v] : values) s.Set(k, v);
    s.Flush();
  }
  fs::path dir;
  std::string path;
};

TEST_F(SettingsStoreTest, FlushedValuesSurviveAReopenAndAbsentKeysReadEmpty) {
  {
    SettingsStore s(path);
    EXPECT_TRUE(s.Persistent());
    EXPECT_EQ(s.Get("CarColorIndex"), "");
    EXPECT_FALSE(s.Has("CarColorIndex"));
    s.Set("CarColorIndex", "3");
    s.Set("PlayerName", "first");
    s.Set("PlayerName", "Player");
    EXPECT_EQ(s.Get("PlayerName"), "Player") << "a write reads back before any flush";
    s.Flush();
    s.Set("IsPursuitOn", "True");
    // Overwrites the flushed "3" with an empty value. Get answers the same for an empty and an
    // absent key, so after the reopen only Has can tell them apart.
    s.Set("CarColorIndex", "");
    s.Flush();
  }
  SettingsStore s(path);
  EXPECT_EQ(s.Get("CarColorIndex"), "");
  EXPECT_TRUE(s.Has("CarColorIndex")) << "an empty value is a value";
  EXPECT_EQ(s.Get("PlayerName"), "Player");
  EXPECT_EQ(s.Get("IsPursuitOn"), "True");
  EXPECT_EQ(s.Get("LapsCountIndex"), "");
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SettingsStoreTest, UnflushedWritesAreDroppedAtCloseAndNothingFlushedIsHarmed) {
  MakeStore({{"LapsCountIndex", "2"}});
  {
    // This scope closes the store without a flush: one write changes an existing key, the other
    // adds a new one, and neither may reach the file.
    SettingsStore s(path);
    s.Set("LapsCountIndex", "5");
    s.Set("RacersCountIndex", "4");
  }
  SettingsStore s(path);
  EXPECT_TRUE(s.Persistent());
  EXPECT_EQ(s.Get("LapsCountIndex"), "2");
  EXPECT_FALSE(s.Has("RacersCountIndex"));
  EXPECT_FALSE(fs::exists(path + ".broken"));
}

TEST_F(SettingsStoreTest, KeysAndValuesAreOnlyText) {
  std::string bytes;
  // Each byte value from 1 to 255 once; zero is left out.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quote'key", "it's \"quoted\""},
      {"'); DROP TABLE settings; --", "x'); DELETE FROM settings; --"},
      {"%", "LIKE wildcards must not match"},
      {"_", "nor this"},
      {"PlayerName", "Гонщик 🏁"},
      {"bytes", bytes},
      {"broken utf-8 \xC3", "\xFF\xFE\x80"},
      {"", "empty key"},
      {"long", std::string(100000, 'z')},
  };
  // Written by one store and read by another, so the texts have to pass through the file
  // unchanged.
  MakeStore(cases);
  SettingsStore s(path);
  for (auto& [k, v] : cases) EXPECT_EQ(s.Get(k), v) << "key " << k;
  // If keys were matched as LIKE patterns, "p%" would find "PlayerName", as SQLite's LIKE ignores
  // ASCII case. The next lookup tries it the other way round: the stored "%" and "_" would match
  // "a".
  EXPECT_EQ(s.Get("p%"), "");
  EXPECT_EQ(s.Get("a"), "");
  EXPECT_TRUE(Log::Lines().empty());
}

// One kind of damage: a name for the failure trace and a function that makes the bad bytes from a
// good file.
struct BrokenFile {
  const char* what;
  std::function<std::string(const std::string& goodFile)> bytes;
};

TEST_F(SettingsStoreTest, ABrokenFileIsMovedAsideWithOneLogLineAndAnEmptyStoreTakesItsPlace) {
  // A good file to damage: several pages of values.
  MakeStore([] {
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 300; ++i) v.emplace_back(fmt::format("k{}", i), std::string(200, 'v'));
    return v;
  }());
  const std::string good = ReadBytes(path);
  // Checks that the file is large enough for the cuts to take something away: half of more than
  // 16384 bytes is still over 8192, so that cut falls well beyond the 4096-byte one.
  ASSERT_GT(good.size(), 16384u);
  const std::vector<BrokenFile> files = {
      {"not SQLite", [](const std::string&) { return std::string("CarColorIndex=3\nPlayerName=Player\n"); }},
      {"zero-filled", [](const std::string&) { return std::string(8192, '\0'); }},
      {"truncated in its header", [](const std::string& g) { return g.substr(0, 60); }},
      {"truncated to its first page", [](const std::string& g) { return g.substr(0, 4096); }},
      {"truncated to half", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
      {"garbage pages",
       [](const std::string& g) { return g.substr(0, 4096) + std::string(g.size() - 4096, '\x5a'); }},
  };
  int round = 0;
  for (auto& f : files) {
    SCOPED_TRACE(f.what);
    // Made from the first good file each time, so damage does not add up over the rounds.
    const std::string damaged = f.bytes(good);
    WriteBytes(path, damaged);
    Log::Clear();
    {
      SettingsStore s(path);
      EXPECT_TRUE(s.Persistent());
      // "k1" had a value in the good file, so an empty answer shows a fresh store and not a partly
      // rescued one.
      EXPECT_EQ(s.Get("k1"), "");
      s.Set("CarColorIndex", "1");
      s.Flush();
    }
    // Files set aside stay in the folder, so the names count up: ".broken" in round 0, then
    // ".broken1", ".broken2" and so on, with none overwritten.
    const std::string aside = path + ".broken" + (round ? std::to_string(round) : "");
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find(aside), std::string::npos) << Log::Lines()[0];
    // Error texts can span lines; the report has to stay on one.
    EXPECT_EQ(Log::Lines()[0].find('\n'), std::string::npos) << Log::Lines()[0];
    EXPECT_EQ(ReadBytes(aside), damaged) << "the damaged file is kept as it was";
    // Opened anew to show that the replacement file itself was saved. It closes at the end of the
    // round, before the next damaged file is written to the same path.
    SettingsStore again(path);
    EXPECT_EQ(again.Get("CarColorIndex"), "1");
    ++round;
  }
}

TEST_F(SettingsStoreTest, AnotherDatabaseAtThePathIsNotTakenForOurs) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The table has the expected name but other columns, and the file is sound SQLite, so neither
  // the name nor a successful open is enough to recognise a settings file.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings (name TEXT, size INTEGER)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  SettingsStore s(path);
  EXPECT_TRUE(s.Persistent());
  EXPECT_TRUE(fs::exists(path + ".broken"));
  EXPECT_EQ(LogLinesContaining(".broken"), 1);
}

TEST_F(SettingsStoreTest, ASettingsTableThatCannotTakeASaveIsMovedAsideLikeADamagedFile) {
  // Each is a database SQLite reads well, with a "settings" the save's upsert cannot write to.
  const std::pair<const char*, const char*> schemas[] = {
      {"no key constraint",
       "CREATE TABLE settings (key TEXT, value TEXT); INSERT INTO settings VALUES ('PlayerName', 'Old')"},
      {"an integer key", "CREATE TABLE settings (key INTEGER PRIMARY KEY, value TEXT)"},
      {"a view",
       "CREATE TABLE kept (k TEXT, v TEXT); CREATE VIEW settings AS SELECT k AS key, v AS value FROM kept"},
  };
  int round = 0;
  for (auto [what, sql] : schemas) {
    SCOPED_TRACE(what);
    // Removes the store left by the round before; the files set aside stay, which is why the
    // expected suffix counts up.
    fs::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Read after sqlite3_close, when what the statements wrote is in the file, for comparison with
    // the one set aside.
    const std::string before = ReadBytes(path);
    Log::Clear();
    {
      SettingsStore s(path);
      EXPECT_TRUE(s.Persistent());
      s.Set("CarColorIndex", "2");
      s.Flush();
      // The second flush would log again if saving still failed, and break the count of one line
      // below.
      s.Flush();
    }
    // The condition sees the old round and `round - 1` equals it again after the increment: round
    // 0 gives ".broken", round 1 gives ".broken1".
    const std::string aside = path + ".broken" + (round++ ? std::to_string(round - 1) : "");
    ASSERT_EQ(Log::Lines().size(), 1u) << "one line, and no save that keeps failing";
    EXPECT_NE(Log::Lines()[0].find(aside), std::string::npos) << Log::Lines()[0];
    // Compared inside EXPECT_TRUE so that a failure does not print whole binary files.
    EXPECT_TRUE(ReadBytes(aside) == before) << "the file is kept as it was";
    SettingsStore again(path);
    EXPECT_EQ(again.Get("CarColorIndex"), "2");
    // The first schema held 'Old' under this key; what was in the file set aside is not carried
    // over.
    EXPECT_EQ(again.Get("PlayerName"), "");
  }
}

TEST_F(SettingsStoreTest, WritabilityIsAskedOfTheDatabaseNotOfFilesBesideIt) {
  // Whatever else stands beside the file (here what another game's check could leave for a moment),
  // a writable file in a writable folder is saved to.
  MakeStore({{"LapsCountIndex", "1"}});
  // A folder with something in it, so it can be neither overwritten as a file nor removed as an
  // empty folder.
  fs::create_directories(path + "-probe/busy");
  Log::Clear();
  {
    SettingsStore s(path);
    EXPECT_TRUE(s.Persistent());
    s.Set("LapsCountIndex", "2");
    s.Flush();
  }
  EXPECT_TRUE(Log::Lines().empty());
  EXPECT_EQ(SettingsStore(path).Get("LapsCountIndex"), "2");
}

TEST_F(SettingsStoreTest, GamesStartingTogetherOnOneFileAllSave) {
  MakeStore({{"PlayerName", "P"}});
  constexpr int kGames = 16;
  // A starting gate: nothing is ever written to the pipe. Each child blocks in read until the last
  // copy of the write end is closed, then all get end of file at about the same time.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> games;
  std::fflush(nullptr);
  for (int i = 0; i < kGames; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Kills a child that hangs, so that the waitpid loop below comes to an end; such a child
      // counts as not persistent.
      alarm(60);
      close(gate[1]);
      char c;
      [[maybe_unused]] ssize_t n = read(gate[0], &c, 1);  // all start when the gate closes
      SettingsStore s(path);
      s.Set("Game" + std::to_string(i), "saved");
      s.Flush();
      // Leaves without running the store's destructor, so the value has to be in the file from
      // Flush alone.
      _exit(s.Persistent() ? 0 : 1);
    }
    games.push_back(pid);
  }
  close(gate[0]);
  // The children close their own copies, so closing this one lets them all go.
  close(gate[1]);
  int persistent = 0;
  for (pid_t pid : games) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Adds 1 only for a normal exit with code 0; a child ended by a signal adds nothing.
    persistent += WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  EXPECT_EQ(persistent, kGames);
  SettingsStore s(path);
  for (int i = 0; i < kGames; ++i) EXPECT_EQ(s.Get("Game" + std::to_string(i)), "saved") << i;
  EXPECT_FALSE(fs::exists(path + ".broken"));
}

TEST_F(SettingsStoreTest, AFolderInThePlaceOfTheFileFallsBackToMemoryAndIsLeftAlone) {
  fs::create_directories(path);
  SettingsStore s(path);
  EXPECT_FALSE(s.Persistent());
  s.Set("PlayerName", "P");
  s.Flush();
  // Flush on a store without a file keeps the values: they stay readable for as long as the store
  // lives.
  EXPECT_EQ(s.Get("PlayerName"), "P");
  EXPECT_EQ(Log::Lines().size(), 1u);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_FALSE(fs::exists(path + ".broken"));
}

TEST_F(SettingsStoreTest, AWriteProtectedFileKeepsItsValuesReadableAndChangesInMemory) {
  MakeStore({{"CarColorIndex", "4"}});
  const std::string before = ReadBytes(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  AsUnprivileged([&] {
    Log::Clear();
    SettingsStore s(path);
    // Not persistent does not mean empty: the saved "4" is still read, and the change to "5" lives
    // in memory only.
    EXPECT_FALSE(s.Persistent());
    EXPECT_EQ(s.Get("CarColorIndex"), "4");
    s.Set("CarColorIndex", "5");
    s.Flush();
    EXPECT_EQ(s.Get("CarColorIndex"), "5");
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_FALSE(fs::exists(path + ".broken"));
  });
  // Byte for byte the same, so neither opening nor flushing touched the protected file.
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SettingsStoreTest, AWriteProtectedFolderFallsBackToMemoryWithOneLogLine) {
  const fs::path locked = dir / "locked";
  fs::create_directories(locked);
  const std::string existing = (locked / "old.db").string();
  {
    SettingsStore s(existing);
    s.Set("LapsCountIndex", "1");
    s.Flush();
  }
  // The file itself stays writable for everyone, so a refusal below can come only from its folder.
  fs::permissions(existing, fs::perms::all);
  // Read and execute without write: the folder can be listed and entered, but no file can be
  // created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  AsUnprivileged([&] {
    // The first path lacks only the file; the second also lacks its folder, which cannot be made
    // under the locked one.
    for (const std::string& p : {(locked / "new.db").string(), (locked / "sub" / "new.db").string()}) {
      Log::Clear();
      SettingsStore s(p);
      EXPECT_FALSE(s.Persistent()) << p;
      s.Set("PlayerName", "P");
      s.Flush();
      EXPECT_EQ(s.Get("PlayerName"), "P");
      EXPECT_EQ(Log::Lines().size(), 1u) << p;
    }
    // A good file in a folder that refuses the journal: readable, changes in memory.
    Log::Clear();
    SettingsStore s(existing);
    EXPECT_FALSE(s.Persistent());
    EXPECT_EQ(s.Get("LapsCountIndex"), "1");
    s.Set("LapsCountIndex", "2");
    s.Flush();
    EXPECT_EQ(Log::Lines().size(), 1u);
  });
  // A new store reads the file again and finds "1": the "2" was never saved.
  SettingsStore s(existing);
  EXPECT_EQ(s.Get("LapsCountIndex"), "1");
}

TEST_F(SettingsStoreTest, AFailedFlushLosesNothingAndTheNextFlushSavesIt) {
  // A full disk, played by a file size limit (in a child, so the limit stays there).
  InChild(
      [&] {
        SettingsStore s(path);
        ASSERT_TRUE(s.Persistent());
        s.Set("LapsCountIndex", "1");
        s.Flush();
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        uintmax_t largest = 0;
        // The largest file now present sets the limit, so existing content can be rewritten but no
        // file can grow beyond that size.
        for (auto& e : fs::directory_iterator(dir)) largest = std::max(largest, fs::file_size(e.path()));
        // Only the soft limit is lowered. The hard one stays, so the process may raise the limit
        // again further down.
        rlimit full = old;
        full.rlim_cur = static_cast<rlim_t>(largest);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);

        s.Set("CarColorIndex", "2");
        // Long enough to need more room in the file, so the flush runs into the limit. The small
        // value set just before waits in the same flush and must not be saved without it.
        s.Set("PlayerName", std::string(20000, 'p'));
        Log::Clear();
        s.Flush();
        s.Flush();
        EXPECT_EQ(Log::Lines().size(), 1u) << "a failing flush is reported once";
        EXPECT_EQ(s.Get("CarColorIndex"), "2");
        {
          // A second store on the same file while the first still holds unsaved changes: it sees
          // the last good flush and nothing of the failed one.
          SettingsStore meanwhile(path);
          EXPECT_TRUE(meanwhile.Persistent()) << "the file is still whole";
          EXPECT_EQ(meanwhile.Get("LapsCountIndex"), "1");
          EXPECT_EQ(meanwhile.Get("CarColorIndex"), "");
        }

        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        // Nothing is set again before this flush, so what it saves must have been kept through the
        // two failed ones.
        s.Flush();
        SettingsStore reopened(path);
        EXPECT_EQ(reopened.Get("CarColorIndex"), "2");
        EXPECT_EQ(reopened.Get("PlayerName"), std::string(20000, 'p'));
        EXPECT_EQ(reopened.Get("LapsCountIndex"), "1");
      },
      false);
}

TEST_F(SettingsStoreTest, InMemoryStoresKeepNothing) {
  for (const char* p : {"", ":memory:"}) {
    {
      SettingsStore s{std::string(p)};
      EXPECT_FALSE(s.Persistent());
      s.Set("PlayerName", "P");
      s.Flush();
      EXPECT_EQ(s.Get("PlayerName"), "P");
    }
    // A second store with the same name starts empty, so nothing is shared between in-memory
    // stores.
    EXPECT_EQ(SettingsStore(std::string(p)).Get("PlayerName"), "");
  }
  // The name must not be taken for a file in the working directory.
  EXPECT_FALSE(fs::exists(":memory:"));
  // Memory was asked for here, so it is not logged, unlike the fallbacks to memory in the tests
  // above.
  EXPECT_TRUE(Log::Lines().empty());
}

// Sets environment variables for one scope and puts them back.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      // Copies the old value, because the pointer from getenv may not outlast the setenv below.
      // nullopt marks a variable that was not set, which is different from one set to an empty
      // text.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      value ? setenv(name, value, 1) : unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // Restores in the order given, so a name should be listed once: a second entry would have
    // saved the first one's new value and would put that back last.
    for (auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SettingsDefaultPath, EnvironmentChoosesTheFile) {
  // One row of the environment; a null pointer means that the variable is unset.
  struct Case {
    const char* grSettings;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // The rows give the order of choice: GR_SETTINGS names the file itself, then XDG_DATA_HOME gives
  // the base folder, then HOME with .local/share. A relative XDG_DATA_HOME is passed over, so
  // "relative/dir" with "/home/p" ends under /home/p/.local/share.
  const std::vector<Case> cases = {
      {"/tmp/x.db", "/data", "/home/p", "/tmp/x.db"},
      {nullptr, "/data", "/home/p", "/data/garage-racer/settings.db"},
      {"", "/data", "/home/p", "/data/garage-racer/settings.db"},
      {nullptr, nullptr, "/home/p", "/home/p/.local/share/garage-racer/settings.db"},
      {nullptr, "relative/dir", "/home/p", "/home/p/.local/share/garage-racer/settings.db"},
      {nullptr, "", "/home/p", "/home/p/.local/share/garage-racer/settings.db"},
  };
  for (auto& c : cases) {
    // Lives for one turn of the loop, so DefaultPath sees this row's variables and the next row
    // starts from the real ones.
    ScopedEnv env{{"GR_SETTINGS", c.grSettings}, {"XDG_DATA_HOME", c.xdg}, {"HOME", c.home}};
    EXPECT_EQ(SettingsStore::DefaultPath(), c.expected);
  }
}

}  // namespace
}  // namespace gr
