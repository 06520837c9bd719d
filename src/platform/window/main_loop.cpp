#include "platform/window/main_loop.hpp"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/stack.h>
#endif

namespace gr {

#ifndef __EMSCRIPTEN__

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  while (frame()) {
  }
  return finish();
}

#else

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
  bool drewOne = false;
};

Loop* loop = nullptr;

void Tick() {
  const bool more = loop->frame();
  if (!loop->drewOne) {
    loop->drewOne = true;
    // The page shows its loading indicator until the game has drawn.
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame();
    });
  }
  if (more) return;
  emscripten_cancel_main_loop();
  const int code = loop->finish();
  emscripten_force_exit(code);
}

}  // namespace

int RunMainLoop(std::function<bool()> frame, std::function<int()> finish) {
  loop = new Loop{std::move(frame), std::move(finish)};  // lives as long as the page
  // Leaving for the browser's event loop unwinds the wasm call stack, and every caller on the way
  // that can see a C++ exception resets the stack pointer to its own frame, which would hand the
  // callers' objects (the engine, the window) to the next calls as free stack. Once main has
  // left, the stack pointer goes back below them, so they keep their memory for the frames.
  const uintptr_t keep = emscripten_stack_get_current();
  EM_ASM({ addOnPostRun(function() { stackRestore($0); }); }, keep);
  emscripten_set_main_loop(&Tick, 0, 1);
  return 0;  // not reached
}

#endif

}  // namespace gr
