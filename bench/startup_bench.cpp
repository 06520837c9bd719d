// Start-up time and peak memory of the garage-racer program, measured from outside.
//
// BM_StartupHeadless / BM_StartupWindowed: wall time from starting the program to the end of the
//   garage menu's first frame (the program prints a line then when GR_REPORT_FIRST_FRAME=1; in
//   a window the frame is drawn and presented). The windowed one needs a display: without
//   DISPLAY the benchmark starts its own Xvfb when there is one, else it is skipped.
//   peak_rss_mb is the run's peak resident memory (the kernel's maximum RSS of the process, the
//   VmHWM of /proc/<pid>/status) over the whole run of `frames` frames.
// BM_PeakMemoryHeadlessRace: peak resident memory of one headless 3-lap race with 8 cars on each
//   track, run by the race command (`garage-racer race --headless ... --autopilot`); the time is
//   the whole process, start to exit.
//
// The program is the garage-racer next to this benchmark's folder (<build>/garage-racer).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string GamePath() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "garage-racer").string();
}

struct RunResult {
  bool started = false;
  int exitCode = -1;
  double firstFrameSeconds = 0.0;  // from spawn to the report line; 0 when none came
  double peakRssMb = 0.0;
  std::string stderrText;
};

// Runs the game with `args` and `extraEnv`, watching its stderr for the first-frame line.
RunResult RunGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  RunResult r;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (auto& e : extraEnv) env.push_back(e);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = GamePath();
  std::vector<std::string> all = {path};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int err[2];
  if (pipe(err) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  if (rc != 0) {
    close(err[0]);
    return r;
  }
  r.started = true;
  char buf[4096];
  for (;;) {
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    r.stderrText.append(buf, static_cast<size_t>(n));
    if (r.firstFrameSeconds == 0.0 && r.stderrText.find("first frame finished") != std::string::npos)
      r.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  close(err[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return r;
}

// A display for the windowed runs: the session's, or an Xvfb of our own for the whole run.
class Display {
 public:
  static std::optional<std::string> Get() {
    static Display d;
    return d.name_;
  }
  ~Display() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  Display() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      name_ = d;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  pid_t pid_ = -1;
  std::optional<std::string> name_;
};

void Startup(benchmark::State& state, bool windowed) {
  std::vector<std::string> env = {"GR_REPORT_FIRST_FRAME=1"};
  std::vector<std::string> args = {"--scene",  "SceneMainMenu", "--settings",
                                   ":memory:", "--frames",      std::to_string(state.range(0))};
  // A window's start is timed as a player's second one: the settings (and the program cache
  // beside them) in a folder of their own, filled by a first run that is not timed.
  std::string folder;
  struct RemoveFolder {
    std::string& path;
    ~RemoveFolder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } removeFolder{folder};
  if (windowed) {
    auto display = Display::Get();
    if (!display) {
      state.SkipWithError("no display and no Xvfb: run under xvfb-run");
      return;
    }
    env.push_back("DISPLAY=" + *display);
    char tmpl[] = "/tmp/gr-startup-XXXXXX";
    if (!mkdtemp(tmpl)) {
      state.SkipWithError("cannot make a settings folder in /tmp");
      return;
    }
    folder = tmpl;
    args[3] = folder + "/settings.db";
    RunGame(args, env);
  } else {
    args.insert(args.begin(), "--headless");
  }
  double peak = 0;
  for (auto _ : state) {
    RunResult r = RunGame(args, env);
    if (!r.started || r.exitCode != 0 || r.firstFrameSeconds == 0.0) {
      state.SkipWithError(
          ("the game failed: exit " + std::to_string(r.exitCode) + ": " + r.stderrText).c_str());
      return;
    }
    state.SetIterationTime(r.firstFrameSeconds);
    peak = std::max(peak, r.peakRssMb);
  }
  state.counters["peak_rss_mb"] = peak;
}

void BM_StartupHeadless(benchmark::State& state) { Startup(state, false); }
void BM_StartupWindowed(benchmark::State& state) { Startup(state, true); }
BENCHMARK(BM_StartupHeadless)->ArgName("frames")->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
// 300 frames: the menu's peak memory once it has drawn for a while, not only its start.
BENCHMARK(BM_StartupWindowed)
    ->ArgName("frames")
    ->Arg(2)
    ->Arg(300)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

const char* const kTracks[] = {"SceneRodnyeProstory", "SceneDesert", "SceneMountain", "SceneSnowHills",
                               "SceneAmazingField",   "ScenePlato",  "SceneKraya",    "SceneDistantTown"};

void BM_PeakMemoryHeadlessRace(benchmark::State& state) {
  const char* track = kTracks[state.range(0)];
  state.SetLabel(track);
  double peak = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    RunResult r = RunGame({"race", "--headless", "--track", track, "--laps", "3", "--racers", "8",
                           "--autopilot", "--settings", ":memory:"},
                          {});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (!r.started) {
      state.SkipWithError("the game did not start");
      return;
    }
    peak = std::max(peak, r.peakRssMb);
    state.counters["exit"] = r.exitCode;
  }
  state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_PeakMemoryHeadlessRace)
    ->ArgName("track")
    ->DenseRange(0, 7)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
