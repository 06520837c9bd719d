// The settings store killed with SIGKILL at random moments while it writes and flushes, many times
// over. A child process writes numbered generations of every key and reports each generation on a
// pipe before writing it and again once Flush has returned; the parent kills it after a random short
// delay and reopens the file. Every reopen must find a readable file (nothing moved aside) in which
// the keys hold one generation, no older than the last flushed and no newer than the last begun.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/settings_store.hpp"

namespace gr {
namespace {

namespace fs = std::filesystem;

const char* const kKeys[] = {"CarColorIndex", "LapsCountIndex", "RacersCountIndex", "PlayerName",
                             "IsPursuitOn"};
// A value larger than a page, so one flush spans several pages of the file.
constexpr const char* kBlobKey = "Blob";
constexpr size_t kBlobRepeats = 600;

std::string BlobOf(uint64_t generation) {
  std::string one = std::to_string(generation) + ";";
  std::string out;
  for (size_t i = 0; i < kBlobRepeats; ++i) out += one;
  return out;
}

struct Report {
  char kind;  // 'B' begun, 'F' flushed
  uint64_t generation;
};

void SendReport(int fd, char kind, uint64_t generation) {
  char buf[1 + sizeof(uint64_t)];
  buf[0] = kind;
  std::memcpy(buf + 1, &generation, sizeof generation);
  // Below PIPE_BUF: the record arrives whole or not at all.
  [[maybe_unused]] ssize_t n = write(fd, buf, sizeof buf);
}

[[noreturn]] void WriterChild(const std::string& path, uint64_t firstGeneration, int fd) {
  alarm(20);  // never outlive a parent that failed to kill us
  SettingsStore store(path);
  for (uint64_t g = firstGeneration;; ++g) {
    SendReport(fd, 'B', g);
    for (const char* key : kKeys) store.Set(key, std::to_string(g));
    if (g % 3 == 0) store.Set(kBlobKey, BlobOf(g));
    store.Flush();
    SendReport(fd, 'F', g);
  }
}

std::vector<Report> Drain(int fd) {
  std::vector<Report> out;
  std::string bytes;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  constexpr size_t kSize = 1 + sizeof(uint64_t);
  for (size_t i = 0; i + kSize <= bytes.size(); i += kSize) {
    Report r{bytes[i], 0};
    std::memcpy(&r.generation, bytes.data() + i + 1, sizeof r.generation);
    out.push_back(r);
  }
  return out;
}

std::optional<uint64_t> ParseGeneration(const std::string& text) {
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

bool AnyMovedAside(const fs::path& dir) {
  for (auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".broken") != std::string::npos) return true;
  return false;
}

struct Generations {
  uint64_t flushed = 0;  // last generation whose Flush returned
  uint64_t begun = 0;    // last generation whose writes started
};

// One round: start a writer, kill it after `delayMicros`, fold its reports into `g`.
void KillWriterAfter(const std::string& path, Generations& g, int delayMicros) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    WriterChild(path, g.begun + 1, fds[1]);
  }
  close(fds[1]);
  usleep(static_cast<useconds_t>(delayMicros));
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself (status " << status << ")";
  for (const Report& r : Drain(fds[0])) {
    if (r.kind == 'B') g.begun = r.generation;
    if (r.kind == 'F') g.flushed = r.generation;
  }
  close(fds[0]);
}

// Reopens the store and checks what the killed writer left.
void ExpectConsistent(const std::string& path, const Generations& g, int round) {
  SettingsStore store(path);
  ASSERT_TRUE(store.Persistent()) << "round " << round << ": the file could not be reopened";
  ASSERT_FALSE(AnyMovedAside(fs::path(path).parent_path()))
      << "round " << round << ": the file was moved aside";
  std::optional<uint64_t> seen;
  for (const char* key : kKeys) {
    const std::string value = store.Get(key);
    if (value.empty()) {
      EXPECT_EQ(g.flushed, 0u) << "round " << round << ": " << key << " lost after a flush";
      continue;
    }
    auto v = ParseGeneration(value);
    ASSERT_TRUE(v) << "round " << round << ": " << key << " holds \"" << value << "\"";
    EXPECT_GE(*v, g.flushed) << "round " << round << ": " << key << " went back past a flush";
    EXPECT_LE(*v, g.begun) << "round " << round << ": " << key << " holds a generation never written";
    if (seen) {
      EXPECT_EQ(*v, *seen) << "round " << round << ": one flush was applied in part (" << key << ")";
    }
    seen = v;
  }
  const std::string blob = store.Get(kBlobKey);
  if (!blob.empty()) {
    auto first = ParseGeneration(blob.substr(0, blob.find(';')));
    ASSERT_TRUE(first) << "round " << round << ": the large value is damaged";
    EXPECT_EQ(blob, BlobOf(*first)) << "round " << round << ": the large value is torn";
    EXPECT_LE(*first, g.begun);
  }
}

class SettingsKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("settings_kill_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SettingsKillTest, EveryRestartFindsTheOldOrTheNewValues) {
  const std::string path = (dir_ / "settings.db").string();
  std::mt19937 rng(20270101);
  std::uniform_int_distribution<int> delay(0, 12000);
  Generations g;
  // 150 rounds, and more on a slow machine until a hundred flushes have been cut short: the kills
  // must land among the writes, not only while the file opens.
  int round = 0;
  for (; round < 150 || (g.flushed < 100 && round < 600); ++round) {
    KillWriterAfter(path, g, delay(rng));
    ExpectConsistent(path, g, round);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(g.flushed, 100u) << "only " << g.flushed << " flushes in " << round << " rounds";
}

TEST_F(SettingsKillTest, KilledWhileCreatingTheFile) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> delay(0, 3000);
  for (int round = 0; round < 40; ++round) {
    const std::string path = (dir_ / ("fresh" + std::to_string(round) + ".db")).string();
    Generations g;
    KillWriterAfter(path, g, delay(rng));
    ExpectConsistent(path, g, round);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace gr
