/*
 * Keeps log lines in one process-wide list, which Lines and Contains read back, and echoes them to
 * stderr: Write only while verbose, Warn every time.
 */
#include "platform/log.hpp"

#include <cstdio>

namespace gr {
namespace {
std::vector<std::string>& Sink() {
  static std::vector<std::string> lines;
  return lines;
}
bool verbose = false;
constexpr size_t kMaxLines = 10000;
}  // namespace

void Log::Write(std::string_view line) {
  auto& s = Sink();
  // At 10000 lines the oldest 5000 go together, so the remaining lines are shifted once per 5000
  // writes, not on each.
  if (s.size() >= kMaxLines) s.erase(s.begin(), s.begin() + kMaxLines / 2);
  s.emplace_back(line);
  if (verbose) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::Warn(std::string_view line) {
  bool was = verbose;
  // Mutes Write's own echo, so the warning reaches stderr once, with its prefix.
  verbose = false;
  Write(line);
  verbose = was;
  std::fprintf(stderr, "garage-racer: %.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::SetVerbose(bool on) { verbose = on; }
bool Log::Verbose() { return verbose; }
const std::vector<std::string>& Log::Lines() { return Sink(); }
void Log::Clear() { Sink().clear(); }
bool Log::Contains(std::string_view line) {
  for (auto& l : Sink())
    if (l == line) return true;
  return false;
}

}  // namespace gr
