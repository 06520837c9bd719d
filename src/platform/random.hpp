// The process-wide random source: seedable, and the same on every machine for the same seed.
#pragma once

#include <cstdint>

namespace gr {

class Random {
 public:
  static void Seed(uint64_t seed);
  /// Uniform integer in the half-open range [low, high); low when high <= low.
  static int Range(int low, int high);
  /// Uniform float in [low, high).
  static float RangeF(float low, float high);
  static uint64_t Next();
};

}  // namespace gr
