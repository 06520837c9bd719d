// A private X server for the window tests: CI machines have no display. Picks a free display
// number, starts Xvfb on it and stops it (by its process id) when the object goes.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace gr::test {

class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  /// The path of the Xvfb program, or empty when it is not installed.
  static std::string Program() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / "Xvfb";
      if (::access(p.c_str(), X_OK) == 0) return p.string();
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return {};
  }

  /// Starts a server with one screen of width x height x 24; false when none could start.
  bool Start(int width = 1280, int height = 720) {
    std::string program = Program();
    if (program.empty()) return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Spread the numbers by process id so parallel test processes rarely collide.
    const int first = 100 + static_cast<int>(::getpid() % 400);
    for (int n = first; n < first + 40; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      std::string display(1, ':');
      display += std::to_string(n);
      pid_t pid = ::fork();
      if (pid < 0) return false;
      if (pid == 0) {
        // The server goes with the test, even when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Quiet child: Xvfb's start-up chatter is not the test's output.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (WaitForSocket(pid, n)) {
        pid_ = pid;
        display_ = display;
        return true;
      }
      Reap(pid);
    }
    return false;
  }

  void Stop() {
    if (pid_ > 0) Reap(pid_);
    pid_ = -1;
  }

  /// ":N" while running.
  const std::string& Display() const { return display_; }

 private:
  static bool WaitForSocket(pid_t pid, int n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // it gave up (display taken)
      if (std::filesystem::exists(socket)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static void Reap(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace gr::test
