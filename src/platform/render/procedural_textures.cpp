/*
 * Paints small tiling textures from arithmetic alone. A table pairs each built-in name with a
 * function from texel position to colour, built from hashed lattice noise and per-texel grain. A
 * definition from Resources can extend it by repainting a built-in base. GenerateTexture finds the
 * function, evaluates it at each texel centre and stores clamped RGBA bytes, with bands of rows
 * running side by side, so the functions must not change shared state.
 */
#include "platform/render/procedural_textures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/parallel.hpp"

namespace gr {
namespace {

// A fixed hash, not a random source: the textures must come out the same every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so the bits agree on every platform. The closing
  // shifts fold high bits into the low ones, which Hash01 keeps.
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

float Hash01(uint32_t x, uint32_t y, uint32_t seed) {
  // Keeps 24 bits, which a float holds exactly; dividing by the largest such value makes both 0
  // and 1 reachable.
  return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

// Value noise on a lattice of `cells` per tile, wrapping so the tile repeats.
float TileNoise(float u, float v, int cells, uint32_t seed) {
  float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Brings any lattice index into 0..cells-1, negative ones included. With 8 cells, u = 0.99 lies
  // between columns 7 and 8, and 8 wraps to 0, so the right edge runs into the left without a
  // seam.
  auto wrap = [cells](int i) { return static_cast<uint32_t>(((i % cells) + cells) % cells); };
  float a = Hash01(wrap(x0), wrap(y0), seed), b = Hash01(wrap(x0 + 1), wrap(y0), seed);
  float c = Hash01(wrap(x0), wrap(y0 + 1), seed), d = Hash01(wrap(x0 + 1), wrap(y0 + 1), seed);
  // Eases the blend so its slope is zero at lattice lines, which hides the grid: 0.25 becomes
  // 0.15625.
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  return glm::mix(glm::mix(a, b, fx), glm::mix(c, d, fx), fy);
}

// Octaves of tile noise, 0..1.
float Fbm(float u, float v, int baseCells, int octaves, uint32_t seed) {
  // Each octave has twice the cells and half the weight, and whole cell counts keep every octave
  // tiling. Four octaves weigh 0.9375 in total, so dividing by the sum restores the 0..1 range. At
  // least one octave is needed, or this divides zero by zero.
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  int cells = baseCells;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * TileNoise(u, v, cells, seed + static_cast<uint32_t>(i) * 101u);
    norm += amp;
    amp *= 0.5f;
    cells *= 2;
  }
  return sum / norm;
}

using Shader = std::function<Vec3(float u, float v, int px, int py, int size)>;

// Shifts all three channels alike, by at most half of `amount` either way, so brightness varies
// but not tint. It hashes the pixel, not u and v, so grain stays one texel wide at any size. The
// result may leave 0..1.
Vec3 Grain(Vec3 base, float amount, int px, int py, uint32_t seed) {
  float g = (Hash01(static_cast<uint32_t>(px), static_cast<uint32_t>(py), seed) - 0.5f) * amount;
  return base + Vec3(g);
}

struct Entry {
  const char* name;
  Shader shade;
};

// Noise and grain use different seeds within a texture, so the speckle does not follow the larger
// pattern.
const Entry kTextures[] = {
    {"asphalt",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 8, 4, 11);
       Vec3 c = glm::mix(Vec3(0.20f, 0.20f, 0.22f), Vec3(0.32f, 0.32f, 0.33f), n);
       return Grain(c, 0.10f, px, py, 12);
     }},
    {"grass",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 6, 5, 21);
       Vec3 c = glm::mix(Vec3(0.22f, 0.42f, 0.14f), Vec3(0.38f, 0.58f, 0.20f), n);
       return Grain(c, 0.12f, px, py, 22);
     }},
    {"sand",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 4, 4, 31);
       // Twelve whole waves along v, so the ripples meet at the tile's edge; the noise bends them
       // by up to two wavelengths.
       float ripple = 0.5f + 0.5f * std::sin((v * 12.0f + n * 2.0f) * 6.2831853f);
       Vec3 c = glm::mix(Vec3(0.80f, 0.70f, 0.48f), Vec3(0.90f, 0.82f, 0.60f), 0.6f * n + 0.4f * ripple);
       return Grain(c, 0.06f, px, py, 32);
     }},
    {"snow",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 4, 4, 41);
       Vec3 c = glm::mix(Vec3(0.86f, 0.89f, 0.95f), Vec3(0.98f, 0.98f, 1.0f), n);
       return Grain(c, 0.04f, px, py, 42);
     }},
    {"dirt",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 6, 5, 51);
       Vec3 c = glm::mix(Vec3(0.34f, 0.24f, 0.15f), Vec3(0.52f, 0.39f, 0.25f), n);
       return Grain(c, 0.10f, px, py, 52);
     }},
    {"kerb",
     [](float u, float, int px, int py, int) {
       // Four red and white pairs along u: 0.10 gives 0.4, red; 0.20 gives 0.8, white.
       bool red = std::fmod(u * 4.0f, 1.0f) < 0.5f;
       Vec3 c = red ? Vec3(0.80f, 0.10f, 0.10f) : Vec3(0.92f, 0.92f, 0.92f);
       return Grain(c, 0.05f, px, py, 62);
     }},
    {"gravel",
     [](float u, float v, int px, int py, int) {
       float n = TileNoise(u, v, 48, 71);
       Vec3 c = glm::mix(Vec3(0.40f, 0.38f, 0.35f), Vec3(0.62f, 0.60f, 0.56f), n);
       return Grain(c, 0.16f, px, py, 72);
     }},
    {"rock",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 4, 6, 81);
       // Noise passes through 0.5 along winding lines, and darkening a narrow band around that
       // value draws them as cracks.
       float cracks = std::fabs(TileNoise(u, v, 8, 83) - 0.5f) < 0.03f ? 0.7f : 1.0f;
       Vec3 c = glm::mix(Vec3(0.38f, 0.36f, 0.34f), Vec3(0.60f, 0.58f, 0.55f), n) * cracks;
       return Grain(c, 0.06f, px, py, 82);
     }},
    {"concrete",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 8, 3, 91);
       Vec3 c = glm::mix(Vec3(0.58f, 0.58f, 0.56f), Vec3(0.70f, 0.70f, 0.68f), n);
       // Only the low edges are darkened, since the neighbouring tile supplies the other side of
       // the joint. The seam is one texel wide at size 64 and three at 256.
       bool seam = u < 0.01f || v < 0.01f;
       return Grain(seam ? c * 0.7f : c, 0.05f, px, py, 92);
     }},
    {"checker",
     [](float u, float v, int, int, int) {
       // Eight squares each way; the even count keeps the colours alternating across tile borders.
       bool a = (static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 == 0;
       return a ? Vec3(0.95f) : Vec3(0.08f);
     }},
    {"wood",
     [](float u, float v, int px, int py, int) {
       float n = Fbm(u, v, 4, 3, 101);
       float rings = 0.5f + 0.5f * std::sin((u * 16.0f + n * 3.0f) * 6.2831853f);
       Vec3 c = glm::mix(Vec3(0.45f, 0.30f, 0.16f), Vec3(0.62f, 0.45f, 0.26f), rings);
       return Grain(c, 0.04f, px, py, 102);
     }},
    {"water",
     [](float u, float v, int, int, int) {
       float n = Fbm(u, v, 4, 4, 111);
       return glm::mix(Vec3(0.10f, 0.30f, 0.45f), Vec3(0.20f, 0.45f, 0.60f), n);
     }},
};

// The pointer leads into the static table, so it stays valid; null means the name is not built in.
const Shader* BuiltIn(std::string_view name) {
  for (const auto& e : kTextures)
    if (name == e.name) return &e.shade;
  return nullptr;
}

}  // namespace

bool IsKnownTexture(std::string_view name) {
  if (BuiltIn(name)) return true;
  const TextureDefinition* d = Resources::FindTexture(name);
  // The base must itself be built in, so a definition resting on another definition is not known.
  return d && d->paint && BuiltIn(d->base);
}

std::vector<std::string> KnownTextureNames() {
  std::vector<std::string> names;
  for (const auto& e : kTextures) names.emplace_back(e.name);
  // Skips defined names that repeat a built-in one, which would otherwise be listed twice.
  for (std::string& name : Resources::TextureNames())
    if (!BuiltIn(name) && IsKnownTexture(name)) names.push_back(std::move(name));
  return names;
}

bool GenerateTexture(std::string_view name, int size, std::vector<uint8_t>& rgba) {
  // Accepts powers of two from 8 up: 64 & 63 is 0, but 96 & 95 is 64. On failure `rgba` is left
  // untouched.
  if (size < 8 || (size & (size - 1)) != 0) return false;
  // A built-in texture, or a defined one (a built-in one painted over).
  Shader shade;
  if (const Shader* s = BuiltIn(name)) {
    shade = *s;
  } else if (const TextureDefinition* d = Resources::FindTexture(name); d && d->paint && BuiltIn(d->base)) {
    // Base and paint are captured by copy, so the function does not depend on the definition once
    // made.
    shade = [base = *BuiltIn(d->base), paint = d->paint](float u, float v, int px, int py, int n) {
      return paint(base(u, v, px, py, n), u, v);
    };
  } else {
    return false;
  }
  // Sized before any band starts; the bands then write to separate rows and the buffer never moves
  // under them.
  rgba.resize(static_cast<size_t>(size) * size * 4);
  auto rows = [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      for (int x = 0; x < size; ++x) {
        // Samples the texel's centre, so u and v stay strictly between 0 and 1.
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
        // Grain or paint can overshoot: 1.02 would round to 260 and wrap to 4 in a byte, a dark
        // dot in a bright area.
        Vec3 c = glm::clamp(shade(u, v, x, y, size), Vec3(0.0f), Vec3(1.0f));
        uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        p[0] = static_cast<uint8_t>(std::lround(c.x * 255.0f));
        p[1] = static_cast<uint8_t>(std::lround(c.y * 255.0f));
        p[2] = static_cast<uint8_t>(std::lround(c.z * 255.0f));
        p[3] = 255;
      }
    }
  };
  // Every texel depends on its place alone, so bands of rows are made side by side: the textures
  // of a scene are made while its first frame waits.
  const int bands =
      size >= 64 ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) : 1;
  // Rounded up so that no row is lost: 64 rows in 3 bands give steps of 22, and the last band
  // stops at 64. The thread count may be reported as 0, hence the lower bound of one band.
  const int step = (size + bands - 1) / bands;
  std::vector<std::future<void>> aside;
  for (int b = 1; b < bands; ++b) aside.push_back(RunAside(rows, b * step, std::min(size, (b + 1) * step)));
  rows(0, std::min(size, step));
  // The bands refer to this call's locals, so all must finish before it returns; get also passes
  // on an exception thrown in a band.
  for (auto& f : aside) f.get();
  return true;
}

}  // namespace gr
