#include "app/display.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace gr {

bool DisplayConfigured() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

void PrintNoDisplay(const std::string& reason) {
  std::fprintf(stderr, "garage-racer: no display (%s); use --headless to run without a window\n",
               reason.c_str());
}

bool InitVideoOrExplain() {
  if (!DisplayConfigured()) {
    PrintNoDisplay("DISPLAY and WAYLAND_DISPLAY are not set");
    return false;
  }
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
    const std::string why = SDL_GetError();
    SDL_Quit();  // what the failed start did get going (D-Bus) is let go again
    PrintNoDisplay("cannot open it: " + why);
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((!forced || !*forced) && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    PrintNoDisplay("cannot open it: no window system answered");
    return false;
  }
  return true;
}

}  // namespace gr
