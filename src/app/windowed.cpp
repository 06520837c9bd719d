// Stand-in for the windowed run until the renderer lands: an empty window that runs the frame loop
// on real time and feeds the keyboard to the input state. Nothing of the scene is drawn yet.
#include "app/windowed.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/display.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"

namespace gr {
namespace {

std::optional<Key> KeyFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_m: return Key::M;
    case SDLK_F3: return Key::F3;
    case SDLK_F11: return Key::F11;
    case SDLK_r: return Key::R;
    default: return std::nullopt;
  }
}

}  // namespace

int RunWindowed(Engine& engine, const AppOptions& options) {
  if (!InitVideoOrExplain()) return 1;
  SDL_Window* window = SDL_CreateWindow("Garage Racer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_RESIZABLE);
  if (!window) {
    PrintNoDisplay(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  const int64_t frames = options.frames.value_or(0);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  for (int64_t i = 0; (frames == 0 || i < frames) && !engine.QuitRequested(); ++i) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) engine.Quit();
      if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && !ev.key.repeat)
        if (auto key = KeyFor(ev.key.keysym.sym)) engine.Input().SetHeld(*key, ev.type == SDL_KEYDOWN);
    }
    uint64_t now = SDL_GetPerformanceCounter();
    // A stall (dragging the window, a debugger) must not become one huge step.
    double seconds = std::min(static_cast<double>(now - last) / ticksPerSecond, 0.1);
    last = now;
    engine.Frame(seconds);
    if (renderer) {
      SDL_SetRenderDrawColor(renderer, 89, 140, 217, 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
    } else {
      SDL_Delay(16);
    }
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace gr
