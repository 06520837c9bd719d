// RaceFingerprint: one number for how a race drove. Once a second of game time it folds every
// car's position and rotation into a hash, bit for bit (the player's car, the opponents and the
// pursuers, in grid order), and at the end the results. The same seed and settings give the same
// value; anything that moves a car differently (driving, physics, the grid, a random draw, a
// compiler that rounds differently) changes it.
#pragma once

#include <cstdint>

namespace gr {

class RaceManager;

class RaceFingerprint {
 public:
  /// Folds in every car of `race` as it stands now, and counts one sample.
  void Sample(const RaceManager& race);
  /// Folds in the results table, when it was built.
  void SampleResults();
  uint64_t Value() const { return hash_; }
  int Samples() const { return samples_; }

 private:
  void Add(const void* data, unsigned size);
  uint64_t hash_ = 14695981039346656037ull;  // FNV-1a, 64 bits
  int samples_ = 0;
};

}  // namespace gr
