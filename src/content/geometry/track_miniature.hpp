// A track's table model for the showroom: its ground as a square board, the circuit as a road
// ribbon with white edges and the start line, and its scenery in small, in the props' own
// materials, so each track is known at a glance.
#pragma once

#include <vector>

#include "content/data/track_data.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "platform/material.hpp"

namespace gr {

/// Material slots of a table model; the props' slots (PropSlot) follow from kMiniatureProps on.
enum MiniatureSlot : size_t {
  kMiniatureGround,
  kMiniatureFrame,
  kMiniatureRoad,
  kMiniatureLine,
  kMiniatureStart,
  kMiniatureProps,
};

/// The model of `track` on a board `size` metres square, centred on the origin, its ground at
/// y = 0 facing up. Scenery is laid out from the track's props, fewer and larger than on the
/// track itself.
MeshPtr TrackMiniatureMesh(const TrackData& track, float size);

/// The materials of the model's slots for `track`.
std::vector<MaterialPtr> TrackMiniatureMaterials(const TrackData& track);

/// The closed Catmull-Rom curve through the control points, `perSegment` samples a segment.
std::vector<Vec2> SmoothLoop(const std::vector<Vec2>& points, int perSegment);

}  // namespace gr
