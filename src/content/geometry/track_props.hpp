// Scenery props: low-poly trees, rocks, cacti, houses and the like, built in a few material slots
// so that many of them merge into one mesh per patch of ground.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/data/track_data.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "platform/material.hpp"

namespace gr {

/// Material slots of the merged scenery meshes.
enum PropSlot : size_t {
  kPropTrunk,
  kPropLeaves,
  kPropNeedles,
  kPropSnow,
  kPropStone,
  kPropCactus,
  kPropWall,
  kPropRoof,
  kPropWindow,
  kPropStraw,
  kPropBark,
  kPropPetal,
  kPropMetal,
  kPropLamp,
  kPropSand,
  kPropSlotCount
};

/// One material per PropSlot, tinted for the track (its foliage colour, its sand).
std::vector<MaterialPtr> PropMaterials(const TrackData& track);

/// The mesh of one prop of `kind` standing at the origin on the ground, facing +Z; `variant`
/// picks among a few shapes of the kind. Throws std::invalid_argument for an unknown kind.
const MeshBuilder& PropShape(const std::string& kind, uint32_t variant);
/// How many shapes a kind has.
uint32_t PropVariants(const std::string& kind);
/// Radius a prop of `kind` at scale 1 keeps clear around it, metres.
float PropRadius(const std::string& kind);
/// Props that turn to face the road (houses, lamps).
bool PropFacesRoad(const std::string& kind);

/// A small seeded generator for laying out scenery: the same seed always gives the same layout,
/// and it leaves the game's random source alone.
class SceneryRandom {
 public:
  explicit SceneryRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next();
  /// Uniform in [lo, hi).
  float Range(float lo, float hi);

 private:
  uint64_t state_;
};

}  // namespace gr
