// The windowed run: the game in a window on real time (see platform/window/game_window.hpp), and
// the window's command-line options: --size, --no-vsync, --fullscreen, --shadows, --screenshot,
// --frame-stats.
#include "app/windowed.hpp"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/display.hpp"
#include "platform/engine.hpp"
#include "platform/render/png_writer.hpp"
#include "platform/render/render_test_scene.hpp"
#include "platform/window/game_window.hpp"
#include "platform/window/main_loop.hpp"
#include "platform/window/video_system.hpp"

namespace gr {
namespace {

struct WindowCommandLine {
  WindowOptions window;
  std::string screenshot;
  bool frameStats = false;
  bool sizeGiven = false;
  // Options that only change how the window draws; without a window they are said to do nothing.
  std::vector<std::string> drawingOptions;
};

// The options' values; the run reads them (AppOptions belongs to the core options).
WindowCommandLine& Cli() {
  static WindowCommandLine c;
  return c;
}

// "WxH" with whole numbers; false for anything else.
bool ParseSize(const std::string& text, int& w, int& h) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto num = [](std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
  };
  std::string_view t(text);
  return num(t.substr(0, x), w) && num(t.substr(x + 1), h);
}

void AddWindowOptions(CLI::App& app, AppOptions&) {
  WindowCommandLine& c = Cli();
  app.add_option_function<std::string>(
         "--size",
         [&c](const std::string& text) {
           int w = 0, h = 0;
           if (!ParseSize(text, w, h) || w < 320 || h < 240 || w > 16384 || h > 16384)
             throw CLI::ValidationError(
                 "--size", "must be WIDTHxHEIGHT from 320x240 to 16384x16384 (got " + text + ")");
           c.window.width = w;
           c.window.height = h;
           c.sizeGiven = true;
         },
         "window size in screen coordinates (default 1280x720)")
      ->type_name("WxH");
  app.add_flag_function(
      "--no-vsync",
      [&c](int64_t) {
        c.window.vsync = false;
        c.drawingOptions.push_back("--no-vsync");
      },
      "present frames as fast as they are drawn (measuring frame times)");
  app.add_flag_function(
      "--fullscreen",
      [&c](int64_t) {
        c.window.fullscreen = true;
        c.drawingOptions.push_back("--fullscreen");
      },
      "start fullscreen (F11 toggles)");
  app.add_option_function<std::string>(
         "--shadows",
         [&c](const std::string& mode) {
           c.window.shadowsChosen = true;
           c.drawingOptions.push_back("--shadows");
           c.window.render.shadows = mode == "map"    ? ShadowMode::Map
                                     : mode == "blob" ? ShadowMode::Blob
                                                      : ShadowMode::None;
         },
         "sun shadows: a shadow map, blobs under the cars, or none (default map; blob on software GL)")
      ->check(CLI::IsMember({"map", "blob", "off"}).description(""))
      ->type_name("map|blob|off");
  app.add_option_function<std::string>(
         "--quality",
         [&c](const std::string& level) {
           c.window.qualityChosen = true;
           c.drawingOptions.push_back("--quality");
           c.window.render.quality = level == "light" ? RenderQuality::Light : RenderQuality::Full;
         },
         "picture quality: full (shadow map, particles, exact colours) or light (blob shadows, fewer "
         "particles); default full, light on software GL")
      ->check(CLI::IsMember({"full", "light"}).description(""))
      ->type_name("full|light");
  app.add_option_function<std::string>(
         "--screenshot",
         [&c](const std::string& path) { c.screenshot = NonEmptyValue("--screenshot", path, "a file path"); },
         "write the last frame as a PNG file and exit (with --frames N: after N frames; default 30)")
      ->type_name("PATH");
  app.add_flag("--frame-stats", c.frameStats, "print frame-time figures when the window closes");
  app.add_flag_function(
      "--show-frame-times",
      [&c](int64_t) {
        c.window.showFrameTimes = true;
        c.drawingOptions.push_back("--show-frame-times");
      },
      "start with the frame-time readout on (F3 toggles)");
}

std::optional<std::string> ValidateWindowOptions(const CLI::App&, const AppOptions& o) {
  const WindowCommandLine& c = Cli();
  if (o.headless && (!c.screenshot.empty() || c.sizeGiven || c.frameStats))
    return "--screenshot, --size and --frame-stats need a window (drop --headless)";
  if (!c.screenshot.empty() && o.frames && *o.frames == 0) return "--screenshot needs --frames of 1 or more";
  if (o.headless && !c.drawingOptions.empty()) {
    std::string list;
    for (size_t i = 0; i < c.drawingOptions.size(); ++i)
      list += (i == 0 ? "" : i + 1 == c.drawingOptions.size() ? " and " : ", ") + c.drawingOptions[i];
    PrintUsageWarning(list + (c.drawingOptions.size() == 1 ? " does" : " do") +
                      " nothing without a window (--headless); ignored");
  }
  return std::nullopt;
}

std::optional<int> RegisterTestScene(const CLI::App&, const AppOptions&, Engine& engine) {
  // A content-free scene for smoke runs of the window: --scene RenderTestScene.
  if (!engine.HasScene(kRenderTestScene)) RegisterRenderTestScene(engine);
  return std::nullopt;
}

const CommandLineRegistration windowOptionsPart{
    {.order = 20, .add = AddWindowOptions, .validate = ValidateWindowOptions, .run = RegisterTestScene}};

void PrintFrameStats(const FrameStats& stats) {
  // The first frames compile shaders and fill caches; they say nothing about the steady state.
  std::vector<double> v = stats.Intervals(10);
  if (v.empty()) {
    std::printf("frame stats: too few frames\n");
    return;
  }
  double sum = std::accumulate(v.begin(), v.end(), 0.0);
  std::sort(v.begin(), v.end());
  auto pct = [&](double p) {
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
  };
  double mean = sum / static_cast<double>(v.size());
  std::printf(
      "frame stats: %zu frames, mean %.3f ms (%.1f frames/s), median %.3f ms, p95 %.3f ms, p99 %.3f ms, "
      "worst "
      "%.3f ms\n",
      v.size(), mean * 1e3, 1.0 / mean, pct(0.5) * 1e3, pct(0.95) * 1e3, pct(0.99) * 1e3, v.back() * 1e3);
  std::printf("before presenting: mean %.3f ms a frame\n", stats.MeanWork(10) * 1e3);
  // Triangles count the shadow pass's too.
  const std::vector<FrameDrawn> drawn = stats.DrawnPerFrame(10);
  double draws = 0, shadowDraws = 0, triangles = 0;
  int maxDraws = 0;
  int64_t maxTriangles = 0;
  for (const auto& d : drawn) {
    draws += d.draws;
    shadowDraws += d.shadowDraws;
    triangles += static_cast<double>(d.triangles);
    maxDraws = std::max(maxDraws, d.draws);
    maxTriangles = std::max(maxTriangles, d.triangles);
  }
  const double n = static_cast<double>(std::max<size_t>(drawn.size(), 1));
  std::printf(
      "per frame: %.1f draw calls (at most %d), %.1f shadow draw calls, %.0f triangles (at most %lld)\n",
      draws / n, maxDraws, shadowDraws / n, triangles / n, static_cast<long long>(maxTriangles));
}

}  // namespace

int RunWindowed(Engine& engine, const AppOptions& options) {
  if (!InitVideoOrExplain()) return 1;
  WindowCommandLine& c = Cli();
  GameWindow window(engine);
  std::string error;
  if (!window.Open(c.window, &error)) {
    PrintNoDisplay(error);
    StopVideoSystem();
    return 1;
  }
  const bool screenshot = !c.screenshot.empty();
  const int64_t frames = screenshot ? options.frames.value_or(30) : options.frames.value_or(0);
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  int64_t done = 0;
  auto frame = [&] {
    if ((frames != 0 && done >= frames) || engine.QuitRequested()) return false;
    uint64_t now = SDL_GetPerformanceCounter();
    // A screenshot run steps a fixed time per frame, so the same frame count shows the same moment.
    // On real time a slow frame or a stall (dragging the window, a debugger) is cut to what physics
    // catches up in one frame: the game slows down rather than its clock running ahead of it.
    double seconds = screenshot
                         ? options.step
                         : std::min(static_cast<double>(now - last) / freq, kLongestRealTimeFrameSeconds);
    last = now;
    if (screenshot && done + 1 == frames) window.CaptureNextFrame();
    window.Frame(seconds);
    ++done;
    return true;
  };
  auto finish = [&] {
    // A script that quits (say, once the results are up) ends the run early: the picture is of
    // the moment it quit, drawn once more.
    if (screenshot && !window.Capture() && engine.QuitRequested()) {
      window.CaptureNextFrame();
      window.Frame(options.step);
    }
    int code = 0;
    if (screenshot) {
      const PngImage* shot = window.Capture();
      if (!shot) {
        std::fprintf(stderr, "garage-racer: no frame was drawn for the screenshot\n");
        code = 1;
      } else if (!WritePngFile(c.screenshot, *shot, true, &error)) {
        std::fprintf(stderr, "garage-racer: %s\n", error.c_str());
        code = 1;
      }
    }
    if (c.frameStats) PrintFrameStats(window.Stats());
    window.Close();
    StopVideoSystem();
    return code;
  };
  return RunMainLoop(frame, finish);
}

}  // namespace gr
