// Whether a window can be opened here, and the one line that says why not.
#pragma once

#include <string>

namespace gr {

/// True when DISPLAY or WAYLAND_DISPLAY names a display to open a window on.
bool DisplayConfigured();

/// The line printed (with the reason) when no window can be opened; the game then exits 1.
void PrintNoDisplay(const std::string& reason);

/// Starts SDL's video subsystem, or prints the no-display line and returns false.
bool InitVideoOrExplain();

}  // namespace gr
