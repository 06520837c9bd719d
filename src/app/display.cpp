/*
 * Turns a failed video start into one stderr line with the reason and the --headless hint, leaving
 * the exit to the caller.
 */
#include "app/display.hpp"

#include <cstdio>

#include "platform/window/video_system.hpp"

namespace gr {

void PrintNoDisplay(const std::string& reason) {
  std::fprintf(stderr, "garage-racer: no display (%s); use --headless to run without a window\n",
               reason.c_str());
}

bool InitVideoOrExplain() {
  std::string why;
  if (StartVideoSystem(&why)) return true;
  PrintNoDisplay(why);
  return false;
}

}  // namespace gr
