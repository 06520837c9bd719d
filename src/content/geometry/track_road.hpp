// The road of a track as meshes: asphalt, kerbs, run-off, markings and the barriers that keep the
// cars on it, plus the triangles the cars drive on and the walls they bounce off; and the ground
// as a height grid, with the verges beside the barriers for the cars to land on.
#pragma once

#include <cstdint>
#include <vector>

#include "content/geometry/track_geometry.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/physics/wall_collider.hpp"

namespace gr {

/// Material slots of the road mesh.
enum RoadSlot : size_t {
  kRoadAsphalt,
  kRoadKerb,
  kRoadShoulder,
  kRoadPaint,
  kRoadBarrier,
  kRoadStartLine,
  kRoadSlotCount
};

/// Triangles for one static collider.
struct ColliderPiece {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

struct RoadBuild {
  MeshPtr mesh;
  std::vector<MaterialPtr> materials;
  /// What the cars drive on: the surface from barrier to barrier (and, once AddVerges has run, the
  /// ground beside the barriers), in pieces of a stretch of road each, so that a wheel's ray meets
  /// only the piece under it.
  std::vector<ColliderPiece> colliders;
  /// What they bounce off: both barriers as boxes, one a side for every stretch between two
  /// cross-sections, their open faces on the barriers' inner faces, much taller than the barriers
  /// look, so that no car is thrown over. In short pieces of road, so that a car is tested only
  /// against a few boxes.
  std::vector<std::vector<WallCollider::Box>> barriers;
  /// Stations along the route at which the cross-sections were made.
  size_t stations = 0;
};

RoadBuild BuildRoad(const TrackGeometry& geometry);

struct TerrainBuild {
  MeshPtr mesh;
  MaterialPtr material;
  /// The grid's first corner (x, z) in the world.
  Vec2 origin{0.0f};
  int columns = 0, rows = 0;
  float cellSize = 1.0f;
  /// heights[row * columns + column] at (origin.x + column * cellSize, origin.y + row * cellSize).
  std::vector<float> heights;
};

TerrainBuild BuildTerrain(const TrackGeometry& geometry);

/// Adds to the road's colliders the ground beside the road, outside both barriers, on the ground
/// as `terrain` draws it: where a car thrown over a barrier lands. Out to 15 m behind each barrier
/// (where the ground lies level with the road), or to halfway to another part of the road. (The
/// ground's whole grid as a collider would make every car test it on every step.)
void AddVerges(const TrackGeometry& geometry, const TerrainBuild& terrain, RoadBuild& road);

}  // namespace gr
