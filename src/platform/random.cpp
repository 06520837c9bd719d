#include "platform/random.hpp"

#include <cmath>

namespace gr {
namespace {
// splitmix64 seeding into xoshiro256**: small, fast and fully specified, unlike std distributions.
uint64_t state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                     0x2545F4914F6CDD1Dull};

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  for (auto& s : state) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s = z ^ (z >> 31);
  }
}

uint64_t Random::Next() {
  uint64_t result = Rotl(state[1] * 5, 7) * 9;
  uint64_t t = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 45);
  return result;
}

int Random::Range(int low, int high) {
  if (high <= low) return low;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
  // Rejection keeps the draw exactly uniform.
  uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t x;
  do x = Next();
  while (x >= limit);
  return static_cast<int>(low + static_cast<int64_t>(x % span));
}

float Random::RangeF(float low, float high) {
  double u = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
  float r = static_cast<float>(low + (static_cast<double>(high) - low) * u);
  // Rounding to float can land on `high` itself; the range is half-open.
  if (high > low && r >= high) r = std::nextafter(high, low);
  return r;
}

}  // namespace gr
