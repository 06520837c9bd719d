// Whether a window can be opened here, and the one line that says why not.
#pragma once

#include <string>

namespace gr {

/// The line printed (with the reason) when no window can be opened; the game then exits 1.
void PrintNoDisplay(const std::string& reason);

/// Starts the video system (platform/window/video_system.hpp), or prints the no-display line and
/// returns false.
bool InitVideoOrExplain();

}  // namespace gr
