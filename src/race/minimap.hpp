// MinimapProjection: how the race screen's minimap (RaceHud) lays the ground plane into its map
// rectangle.
#pragma once

#include <vector>

#include "platform/math.hpp"

namespace gr {

/// Maps the ground plane (x, z) into a map rectangle 0..1 with the circuit's aspect kept:
/// world +x goes right, world +z goes up the map.
struct MinimapProjection {
  Vec2 center{0.0f};
  float scale = 1.0f;   // map units per world unit
  float aspect = 1.0f;  // width / height of the map rectangle in pixels
  /// Fits `points` (world) inside the rectangle with `margin` (0..0.5) left free on every side.
  static MinimapProjection Fit(const std::vector<Vec3>& points, float aspect, float margin = 0.06f);
  Vec2 ToMap(const Vec3& world) const;
};

/// The fewest of a closed loop's map points (in order) that leave every point within `tolerance`
/// of the loop they make, distances measured in map heights (x in widths, times `aspect`): a
/// straight needs its ends only, a bend as many points as its curve does.
std::vector<Vec2> SimplifyLoop(const std::vector<Vec2>& loop, float tolerance, float aspect);

}  // namespace gr
