// Merging many meshes into few: the renderer's way to draw a car in one call and a track's
// scenery in a call or two per area. Plain CPU work on meshes, testable without a GL context.
//
// A merged mesh carries, per vertex, the palette entry of its material and the bone (the source
// object) that moves it. Its triangles are ordered in buckets, so that each pass draws one range:
// the opaque untextured triangles, the opaque textured ones, the shadow casters (which straddle
// the two), and the blended ones.
//
// Sections: buckets; the merged mesh; merging; coarser copies.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/mesh.hpp"

namespace gr {

// --- buckets

/// Most materials in one merged draw, and most objects (bones) that move apart within one.
inline constexpr size_t kMaxPaletteEntries = 32;
inline constexpr size_t kMaxBones = 16;

/// How a material's triangles are drawn, in index order within a merged mesh.
enum class Bucket : uint8_t {
  PlainShadowless,
  PlainCaster,
  TexturedCaster,
  TexturedShadowless,
  Blended,
};
inline constexpr size_t kBucketCount = 5;

/// What of a material decides its bucket; a change of any of these re-merges.
struct MaterialClass {
  bool blended = false;
  bool textured = false;
  bool emissive = false;
  bool operator==(const MaterialClass&) const = default;
};

/// `textured`: the material names a texture the renderer can make.
MaterialClass ClassOf(const Material& m, bool textured);
Bucket BucketOf(const MaterialClass& c, bool castShadow);

// --- the merged mesh

struct MergedVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  /// Palette entry, bone.
  Vec2 index;
};

struct IndexRange {
  uint32_t first = 0, count = 0;
  bool Empty() const { return count == 0; }
};

struct MergedMesh {
  std::vector<MergedVertex> vertices;
  std::vector<uint32_t> indices;
  /// Bucket b holds indices [bucketStart[b], bucketStart[b + 1]).
  std::array<uint32_t, kBucketCount + 1> bucketStart{};

  IndexRange Buckets(Bucket from, Bucket to) const;
  IndexRange Opaque(bool textured) const;
  IndexRange Casters() const;
  IndexRange Blended() const;
  size_t TriangleCount() const { return indices.size() / 3; }
};

// --- merging

/// One mesh renderer's part in a merge.
struct MergeSource {
  const Mesh* mesh = nullptr;
  /// Into the merged mesh's space: the world for static scenery; identity for a moving group,
  /// whose vertices stay in their own object's space and move by its bone.
  Mat4 transform{1.0f};
  /// One per slot; nullptr leaves the slot out.
  std::vector<std::shared_ptr<const Material>> materials;
  /// Per slot: the material can be textured (the renderer knows its texture).
  std::vector<bool> textured;
  bool castShadow = true;
};

struct MergedBatch {
  MergedMesh mesh;
  /// The materials of the palette entries, in entry order.
  std::vector<std::shared_ptr<const Material>> palette;
  std::vector<MaterialClass> classes;
  /// The sources merged in; for a moving group, source i of the batch is bone i.
  std::vector<uint32_t> sources;
  /// Of the vertices as merged (world space for static scenery, the bones' rest for a group).
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

/// Static scenery into areas of `cellSize` on the ground plane (each triangle goes to the area of
/// its centre), each split further when it needs more than kMaxPaletteEntries materials.
std::vector<MergedBatch> MergeStatic(std::span<const MergeSource> sources, float cellSize);

/// A moving group's sources, each its own bone, into as few batches as the palette and bone
/// limits allow (a source is never split).
std::vector<MergedBatch> MergeGroup(std::span<const MergeSource> sources);

// --- coarser copies

/// A copy of `mesh` with about `cells` grid cells along its longest side: vertices of one cell,
/// bone and palette entry are welded (where they lie once placed by `rest`, the bones' usual
/// transforms), triangles that collapse are dropped, and every triangle is flat-shaded anew.
MergedMesh Coarsen(const MergedMesh& mesh, std::span<const Mat4> rest, int cells);

}  // namespace gr
