// GR_REPORT_FIRST_FRAME=1: one line on stderr once the start scene's first frame has finished
// (in a window: drawn and presented), with the milliseconds since the program started. The
// start-up benchmark reads it; nothing else changes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.hpp"
#include "platform/engine.hpp"

namespace gr {
namespace {

// Static initialisation runs just before main: as near the process start as the program sees.
const auto programStart = std::chrono::steady_clock::now();

std::optional<int> ReportFirstFrame(const CLI::App&, const AppOptions&, Engine& engine) {
  const char* on = std::getenv("GR_REPORT_FIRST_FRAME");
  if (!on || std::strcmp(on, "1") != 0) return std::nullopt;
  // Frame listeners run mid-frame: the second frame's call comes right after the first has ended.
  engine.AddFrameListener([](Engine& e, double) {
    if (e.Time().frameCount != 2) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart).count();
    std::fprintf(stderr, "garage-racer: first frame finished %.1f ms after start\n", ms);
    std::fflush(stderr);
  });
  return std::nullopt;
}

const CommandLineRegistration firstFrameReportPart{{.order = 90, .run = ReportFirstFrame}};

}  // namespace
}  // namespace gr
