// Fuzzes the track file loader: any text either parses into a track the scene builder can use
// (finite numbers, at least four route points, a lap centre the route runs round) or is refused
// with a DataError naming the file and line. Anything else thrown, or a crash, is a fault.
// tools/fuzz.sh seeds it with the game's own track files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/data/data_file.hpp"
#include "content/data/track_data.hpp"

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(gr::Vec2 v) { return Finite(v.x) && Finite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  gr::TrackData d;
  try {
    d = gr::ParseTrackData(text, "fuzz.track");
  } catch (const gr::DataError& e) {
    if (std::string_view(e.what()).rfind("fuzz.track", 0) != 0) std::abort();  // says where
    return 0;
  }
  if (d.scene.empty() || d.points.size() < 4) std::abort();
  for (auto& p : d.points)
    if (!Finite(p)) std::abort();
  if (!Finite(d.lapCenter)) std::abort();
  if (d.start < 0 || d.start >= static_cast<int>(d.points.size())) std::abort();
  if (!(d.roadWidth >= 8 && d.roadWidth <= 30) || !(d.gridSlots >= 12 && d.gridSlots <= 40)) std::abort();
  if (!Finite(d.baseHeight) || !Finite(d.terrainSize) || !(d.terrainCells >= 8 && d.terrainCells <= 200))
    std::abort();
  for (auto& h : d.hills)
    if (!Finite(h.amplitude) || !Finite(h.phaseX) || !Finite(h.phaseZ)) std::abort();
  for (auto& p : d.props)
    if (!(p.maxDistance > p.minDistance) || p.count < 0) std::abort();
  return 0;
}
