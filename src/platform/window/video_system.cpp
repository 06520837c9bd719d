#include "platform/window/video_system.hpp"

#include <SDL.h>

#include <cstdlib>

namespace gr {

#ifdef __EMSCRIPTEN__

bool StartVideoSystem(std::string* why) {
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  if (why) *why = std::string("cannot use the page's canvas: ") + SDL_GetError();
  return false;
}

#else

namespace {

bool DisplayConfigured() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

}  // namespace

bool StartVideoSystem(std::string* why) {
  auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!DisplayConfigured()) return fail("DISPLAY and WAYLAND_DISPLAY are not set");
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (!forced || !*forced) {
    // Only the kinds of display the environment names: probing Wayland without one prints noise,
    // and SDL would otherwise fall back to its invisible offscreen driver.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    std::string drivers = wayland && *wayland ? (x11 && *x11 ? "wayland,x11" : "wayland") : "x11";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string error = SDL_GetError();
    SDL_Quit();  // what the failed start did get going (D-Bus) is let go again
    return fail("cannot open it: " + error);
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((!forced || !*forced) && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    return fail("cannot open it: no window system answered");
  }
  return true;
}

#endif

void StopVideoSystem() { SDL_Quit(); }

}  // namespace gr
