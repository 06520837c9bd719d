// RunMainLoop: the frame loop of a windowed run. On the desktop it is a plain loop. In the browser
// the frames run on the browser's animation frames (emscripten_set_main_loop), as a page must
// hand control back to the browser between frames.
#pragma once

#include <functional>

namespace gr {

/// Calls `frame` once per display frame until it returns false, then `finish`, whose result is
/// the run's exit code. On the desktop RunMainLoop returns that code. In the browser it does not
/// return to its caller: the frames go on from the browser's event loop, the caller's objects
/// stay alive for them, and after `finish` the page is told the exit code (Module.onExit).
int RunMainLoop(std::function<bool()> frame, std::function<int()> finish);

}  // namespace gr
