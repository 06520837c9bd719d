// The road of a track as meshes: asphalt, kerbs, run-off, markings and the barriers that keep the
// cars on it, plus the triangles the cars collide with; and the ground as a height grid (drawn
// only: the cars never leave the road).
#pragma once

#include <cstdint>
#include <vector>

#include "content/geometry/track_geometry.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"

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
  /// What the cars drive on and bounce off: the surface from barrier to barrier and the barriers'
  /// inner faces, taller than they look so that no car is thrown over. In pieces of a stretch of
  /// road each, so that a wheel's ray meets only the piece under it.
  std::vector<ColliderPiece> colliders;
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

}  // namespace gr
