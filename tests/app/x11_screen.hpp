// What the X server shows in a window: the picture after it was presented, not the one drawn.
#pragma once

#include <cstdint>
#include <optional>

struct SDL_Window;

namespace gr::test {

/// The colour (0xRRGGBB) the X server shows at a pixel of an SDL window; none when the window is
/// not an X11 one.
std::optional<uint32_t> ShownPixel(SDL_Window* window, int x, int y);

}  // namespace gr::test
