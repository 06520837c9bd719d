// StartVideoSystem: whether a window can be opened here, and the video system started for it.
#pragma once

#include <string>

namespace gr {

/// Starts the video system for windows. On the desktop only the kinds of display the environment
/// names (DISPLAY, WAYLAND_DISPLAY) are tried, and SDL's invisible fallbacks do not count; in the
/// browser the page's canvas is the display. False with the reason when there is none.
bool StartVideoSystem(std::string* why);

/// Stops what StartVideoSystem and the windows started.
void StopVideoSystem();

}  // namespace gr
