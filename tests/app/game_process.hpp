// Runs a game binary as its own process, without a display, and keeps what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gr {

struct GameOutcome {
  int code = -1;
  std::string out, err;
  int ErrLines() const {
    int n = 0;
    for (char c : err) n += c == '\n';
    return n;
  }
};

/// `binary args` with the environment additions `env` ("NAME=value ..."), from the folder `cwd`
/// (the caller's when empty); settings stay in memory, and the data folder is the one the binary
/// finds by itself unless `env` or `args` name one.
inline GameOutcome RunGameProcess(const std::string& binary, const std::string& args,
                                  const std::string& env = "", const std::string& cwd = "") {
  namespace fs = std::filesystem;
  static int count = 0;
  const fs::path base =
      fs::temp_directory_path() / ("gr_run_" + std::to_string(getpid()) + "_" + std::to_string(count++));
  const std::string out = base.string() + ".out", err = base.string() + ".err";
  // The timeout only guards against a run that never ends.
  std::string cmd =
      "timeout -k 10 300 env -u DISPLAY -u WAYLAND_DISPLAY -u GR_ASSETS GR_SETTINGS=:memory: " + env + " " +
      binary + " " + args + " >" + out + " 2>" + err + " </dev/null";
  if (!cwd.empty()) cmd = "cd '" + cwd + "' && " + cmd;
  GameOutcome r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

}  // namespace gr
