// A soak: many headless races in a row with random choices, each checked for sound results. The
// player's car drives itself (its AiDriver takes over from the UserDriver at the start signal, and
// it presses the respawn button when stuck, as the race command's autopilot). When the content has
// the garage menu, every race is chosen through it as a player would, and left through the results
// panel's OK button back to the menu, so the choices' persistence and the scene changes are soaked
// as well.
//
// After each race: one results row per car on the grid, sorted fastest first, each row's texts in
// the table's formats, the player's name shown verbatim, and no car that stayed where it started.
// A race that cannot be run (a track scene that does not load, a menu that does not answer, a
// component that throws) fails, and the soak goes on from a fresh garage menu.
#pragma once

#include <cstdint>
#include <string>

namespace gr {

class Engine;

struct SoakOptions {
  int races = 20;
  int maxLaps = 3;
  int maxRacers = 21;
  /// Game seconds a race may take per lap before the player counts as stuck.
  double secondsPerLap = 240.0;
  /// Only this track scene; empty: every track in turn.
  std::string track;
};

/// Runs `options.races` races on `engine` (headless, content registered), printing a line per race
/// and a summary on stdout. Returns 0 when every race passed, 1 otherwise.
int RunSoak(Engine& engine, uint64_t seed, const SoakOptions& options);

}  // namespace gr
