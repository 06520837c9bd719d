/*
 * Turns many meshes into a few index-ordered batches, and thins a merged mesh for distant drawing.
 * Both merges run each source slot through SlotClass and BucketOf, then feed its triangles to a
 * PendingBatch, where Palette numbers the material and Builder welds vertices into per-bucket
 * lists. Finish joins those lists into one index array, whose bucket offsets the range methods of
 * MergedMesh read. A Builder works on one source at a time, so Begin must come before that
 * source's first Triangle. MergeStatic splits by ground area and bakes the transforms with bone 0,
 * while MergeGroup keeps sources whole and numbers them as bones.
 */
#include "platform/render/mesh_merge.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/frustum.hpp"

namespace gr {
namespace {

// Normals need the inverse transpose to stay perpendicular under uneven scale: with scale (2, 1,
// 1), the direction (1, 1, 0) becomes (0.5, 1, 0). A matrix flattened to almost no volume has no
// usable inverse, so its linear part is returned as it is. Results are not unit length; Weld
// normalises them.
glm::mat3 NormalTransform(const Mat4& m) {
  glm::mat3 r(m);
  const float det = glm::determinant(r);
  if (std::fabs(det) < 1e-12f) return r;
  return glm::transpose(glm::inverse(r));
}

// A palette of at most kMaxPaletteEntries materials; -1 when full.
struct Palette {
  // The two vectors run in parallel: entry i is materials[i] with classes[i], and i is the number
  // written into the vertices.
  std::vector<std::shared_ptr<const Material>> materials;
  std::vector<MaterialClass> classes;

  // Materials are matched by address, so two equal materials in separate objects take two entries.
  int Find(const Material* m) const {
    for (size_t i = 0; i < materials.size(); ++i)
      if (materials[i].get() == m) return static_cast<int>(i);
    return -1;
  }
  int Take(const std::shared_ptr<const Material>& m, const MaterialClass& c) {
    // The lookup comes before the capacity test, so a full palette still accepts a material it
    // already holds.
    if (int i = Find(m.get()); i >= 0) return i;
    if (materials.size() >= kMaxPaletteEntries) return -1;
    materials.push_back(m);
    classes.push_back(c);
    return static_cast<int>(materials.size()) - 1;
  }
};

// Collects triangles into buckets, welding each source's vertices per palette entry.
class Builder {
 public:
  // Keeps a pointer to the source, which must outlive the Triangle calls that follow. Clearing the
  // remap is essential: vertex numbers mean something only within one mesh, and stale entries
  // would join this source to vertices of the last one.
  void Begin(const MergeSource& s, uint32_t sourceIndex, float bone) {
    source_ = &s;
    sourceIndex_ = sourceIndex;
    bone_ = bone;
    normals_ = NormalTransform(s.transform);
    remap_.clear();
  }
  // The pointer is tested too because sourceIndex_ starts at 0, which is also a real source's
  // index.
  bool Current(uint32_t sourceIndex) const { return source_ && sourceIndex_ == sourceIndex; }

  // The three indices must already be within the current source's mesh; ForEachTriangle sees to
  // that.
  void Triangle(const uint32_t* idx, int palette, Bucket bucket) {
    auto& list = buckets_[static_cast<size_t>(bucket)];
    for (int k = 0; k < 3; ++k) list.push_back(Weld(idx[k], palette));
  }

  // Lays the buckets end to end and notes where each starts. Bucket sizes 6, 3, 12, 0, 9 give
  // starts 0, 6, 9, 21, 21, 30; an empty bucket simply shares its start with the next. The
  // vertices are moved out, so a builder can be built once.
  MergedMesh Build() {
    MergedMesh m;
    m.vertices = std::move(vertices_);
    size_t total = 0;
    for (const auto& b : buckets_) total += b.size();
    m.indices.reserve(total);
    for (size_t b = 0; b < kBucketCount; ++b) {
      m.bucketStart[b] = static_cast<uint32_t>(m.indices.size());
      m.indices.insert(m.indices.end(), buckets_[b].begin(), buckets_[b].end());
    }
    m.bucketStart[kBucketCount] = static_cast<uint32_t>(m.indices.size());
    return m;
  }
  bool Empty() const { return vertices_.empty(); }
  const Vec3& Min() const { return min_; }
  const Vec3& Max() const { return max_; }

 private:
  uint32_t Weld(uint32_t i, int palette) {
    // The palette entry takes the low 8 bits, enough for its limit of 32: vertex 5 with entry 3
    // gives 1283. A vertex shared by two materials is stored twice, since each copy carries its
    // own entry.
    const uint64_t key = (static_cast<uint64_t>(i) << 8) | static_cast<uint64_t>(palette);
    // The size before the push is the index the new vertex will get, so the push below must happen
    // exactly once for each fresh key.
    auto [it, fresh] = remap_.emplace(key, static_cast<uint32_t>(vertices_.size()));
    if (!fresh) return it->second;
    const gr::Vertex& v = source_->mesh->vertices[i];
    MergedVertex out;
    out.position = Vec3(source_->transform * Vec4(v.position, 1.0f));
    const Vec3 n = normals_ * v.normal;
    const float len = glm::length(n);
    // A normal that shrinks to nothing cannot be normalised, so the mesh's own is kept rather than
    // dividing by zero.
    out.normal = len > 1e-12f ? n / len : v.normal;
    out.uv = v.uv;
    out.index = Vec2(static_cast<float>(palette), bone_);
    // The first vertex sets both corners; otherwise the initial zeros would stretch every box to
    // the origin.
    if (vertices_.empty()) {
      min_ = max_ = out.position;
    } else {
      min_ = glm::min(min_, out.position);
      max_ = glm::max(max_, out.position);
    }
    vertices_.push_back(out);
    return it->second;
  }

  const MergeSource* source_ = nullptr;
  uint32_t sourceIndex_ = 0;
  float bone_ = 0.0f;
  glm::mat3 normals_{1.0f};
  std::unordered_map<uint64_t, uint32_t> remap_;
  std::vector<MergedVertex> vertices_;
  std::array<std::vector<uint32_t>, kBucketCount> buckets_;
  Vec3 min_{0.0f}, max_{0.0f};
};

// The triangles of one slot whose indices lie within the mesh.
template <class Fn>
void ForEachTriangle(const Mesh& mesh, size_t slot, Fn&& fn) {
  const auto& sub = mesh.submeshes[slot];
  // Drops an incomplete triangle at the end: 8 indices give 6. The slot must be below the submesh
  // count, which SlotCount ensures.
  const size_t n = sub.size() - sub.size() % 3;
  const size_t verts = mesh.vertices.size();
  for (size_t t = 0; t < n; t += 3)
    if (sub[t] < verts && sub[t + 1] < verts && sub[t + 2] < verts) fn(&sub[t]);
}

struct PendingBatch {
  Builder builder;
  Palette palette;
  std::vector<uint32_t> sources;

  // Moves the contents out, so the batch is spent afterwards.
  MergedBatch Finish() {
    MergedBatch b;
    b.boundsMin = builder.Min();
    b.boundsMax = builder.Max();
    b.mesh = builder.Build();
    b.palette = std::move(palette.materials);
    b.classes = std::move(palette.classes);
    b.sources = std::move(sources);
    return b;
  }
};

// Only slots with both a submesh and a material entry count; a source without a mesh has none.
size_t SlotCount(const MergeSource& s) {
  return s.mesh ? std::min(s.mesh->submeshes.size(), s.materials.size()) : 0;
}

// The slot's material must not be null, so callers test it first. A `textured` list shorter than
// the slots reads as false.
MaterialClass SlotClass(const MergeSource& s, size_t slot) {
  return ClassOf(*s.materials[slot], slot < s.textured.size() && s.textured[slot]);
}

}  // namespace

MaterialClass ClassOf(const Material& m, bool textured) {
  return {m.mainColor.w < 0.999f, textured, m.emissive};
}

// Blending is decided first, so a see-through material lands in Blended whatever its texture or
// shadow setting. An emissive material never becomes a caster.
Bucket BucketOf(const MaterialClass& c, bool castShadow) {
  if (c.blended) return Bucket::Blended;
  const bool caster = castShadow && !c.emissive;
  if (c.textured) return caster ? Bucket::TexturedCaster : Bucket::TexturedShadowless;
  return caster ? Bucket::PlainCaster : Bucket::PlainShadowless;
}

// Both ends are inclusive and `from` must not come after `to`, or the unsigned count wraps. With
// starts 0, 6, 9, 21, 21, 30, Opaque(false) is 9 indices from 0, Opaque(true) 12 from 9, and
// Casters 15 from 6. This relies on the enum order, where the two caster buckets are neighbours.
IndexRange MergedMesh::Buckets(Bucket from, Bucket to) const {
  const uint32_t a = bucketStart[static_cast<size_t>(from)];
  const uint32_t b = bucketStart[static_cast<size_t>(to) + 1];
  return {a, b - a};
}
IndexRange MergedMesh::Opaque(bool textured) const {
  return textured ? Buckets(Bucket::TexturedCaster, Bucket::TexturedShadowless)
                  : Buckets(Bucket::PlainShadowless, Bucket::PlainCaster);
}
IndexRange MergedMesh::Casters() const { return Buckets(Bucket::PlainCaster, Bucket::TexturedCaster); }
IndexRange MergedMesh::Blended() const { return Buckets(Bucket::Blended, Bucket::Blended); }

std::vector<MergedBatch> MergeStatic(std::span<const MergeSource> sources, float cellSize) {
  // Written as a negation so that NaN is caught as well as zero and below. The huge cell still
  // divides at the axes, because floor sends small negative centres to -1, so up to four areas can
  // result.
  if (!(cellSize > 0.0f)) cellSize = 1e9f;
  // Maps a ground cell to the numbers of its batches in `pending`. The map is ordered, which makes
  // the order of the output repeatable.
  std::map<std::pair<int64_t, int64_t>, std::vector<size_t>> cells;
  std::vector<std::unique_ptr<PendingBatch>> pending;
  // Small pieces first, the widest last: the ground lies under and behind everything standing on
  // it, so drawn after them its hidden pixels fail the depth test instead of being shaded and then
  // painted over (on software GL most of a frame is such pixels).
  std::vector<uint32_t> order(sources.size());
  std::vector<float> footprint(sources.size());
  for (uint32_t si = 0; si < sources.size(); ++si) {
    order[si] = si;
    Vec3 lo, hi;
    TransformBounds(sources[si].transform, sources[si].mesh->boundsMin, sources[si].mesh->boundsMax, lo, hi);
    // Area of the transformed bounds on the ground plane; height plays no part.
    footprint[si] = (hi.x - lo.x) * (hi.z - lo.z);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return footprint[a] < footprint[b]; });
  for (uint32_t si : order) {
    const MergeSource& s = sources[si];
    for (size_t slot = 0; slot < SlotCount(s); ++slot) {
      const auto& material = s.materials[slot];
      if (!material) continue;
      const MaterialClass cls = SlotClass(s, slot);
      const Bucket bucket = BucketOf(cls, s.castShadow);
      ForEachTriangle(*s.mesh, slot, [&](const uint32_t* tri) {
        Vec3 c(0.0f);
        for (int k = 0; k < 3; ++k) c += s.mesh->vertices[tri[k]].position;
        c = Vec3(s.transform * Vec4(c / 3.0f, 1.0f));
        const auto key = std::make_pair(static_cast<int64_t>(std::floor(c.x / cellSize)),
                                        static_cast<int64_t>(std::floor(c.z / cellSize)));
        auto& list = cells[key];
        PendingBatch* batch = nullptr;
        int entry = -1;
        // Takes the first batch of the cell that knows the material or has room for it. A new
        // batch starts with an empty palette, so the Take after its creation cannot fail.
        for (size_t i : list) {
          entry = pending[i]->palette.Take(material, cls);
          if (entry >= 0) {
            batch = pending[i].get();
            break;
          }
        }
        if (!batch) {
          list.push_back(pending.size());
          pending.push_back(std::make_unique<PendingBatch>());
          batch = pending.back().get();
          entry = batch->palette.Take(material, cls);
        }
        // Neighbouring triangles of one source may alternate between cells, and each batch's
        // builder keeps its own remap. Calling Begin only when the source changes keeps the
        // welding intact and lists the source once per batch.
        if (!batch->builder.Current(si)) {
          batch->builder.Begin(s, si, 0.0f);
          batch->sources.push_back(si);
        }
        batch->builder.Triangle(tri, entry, bucket);
      });
    }
  }
  std::vector<MergedBatch> out;
  for (auto& [key, list] : cells)
    for (size_t i : list) out.push_back(pending[i]->Finish());
  return out;
}

std::vector<MergedBatch> MergeGroup(std::span<const MergeSource> sources) {
  std::vector<MergedBatch> out;
  auto batch = std::make_unique<PendingBatch>();
  // Emits nothing for a batch without sources, so calling it on a fresh one is harmless.
  auto flush = [&] {
    if (!batch->sources.empty()) out.push_back(batch->Finish());
    batch = std::make_unique<PendingBatch>();
  };
  for (uint32_t si = 0; si < sources.size(); ++si) {
    const MergeSource& s = sources[si];
    // The materials this source would add; a source that does not fit starts a new batch.
    size_t fresh = 0;
    // Counts a material used by several slots once. With 30 entries taken, a source bringing 3 new
    // materials would need 33, so it opens the next batch.
    std::vector<const Material*> seen;
    for (size_t slot = 0; slot < SlotCount(s); ++slot) {
      const Material* m = s.materials[slot].get();
      if (!m || batch->palette.Find(m) >= 0 || std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
      seen.push_back(m);
      ++fresh;
    }
    if (batch->sources.size() >= kMaxBones || batch->palette.materials.size() + fresh > kMaxPaletteEntries)
      flush();
    // The bone is the source's position in the batch, so it must be read before the push. A source
    // with no drawable slot still takes a bone, which keeps the numbering aligned with `sources`.
    const float bone = static_cast<float>(batch->sources.size());
    batch->builder.Begin(s, si, bone);
    batch->sources.push_back(si);
    for (size_t slot = 0; slot < SlotCount(s); ++slot) {
      const auto& material = s.materials[slot];
      if (!material) continue;
      const MaterialClass cls = SlotClass(s, slot);
      // Only a single source with more materials than a palette holds gets here without room:
      // its further slots are left out rather than drawn in the wrong colour.
      const int entry = batch->palette.Take(material, cls);
      if (entry < 0) continue;
      const Bucket bucket = BucketOf(cls, s.castShadow);
      ForEachTriangle(*s.mesh, slot,
                      [&](const uint32_t* tri) { batch->builder.Triangle(tri, entry, bucket); });
    }
  }
  flush();
  return out;
}

MergedMesh Coarsen(const MergedMesh& mesh, std::span<const Mat4> rest, int cells) {
  MergedMesh out;
  if (mesh.vertices.empty() || cells < 1) return out;
  // A bone without a rest transform leaves the position where it is.
  auto restOf = [&](const MergedVertex& v) {
    const size_t bone = static_cast<size_t>(v.index.y);
    return bone < rest.size() ? Vec3(rest[bone] * Vec4(v.position, 1.0f)) : v.position;
  };
  Vec3 lo = restOf(mesh.vertices[0]), hi = lo;
  for (const auto& v : mesh.vertices) {
    const Vec3 p = restOf(v);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const Vec3 extent = hi - lo;
  // The longest side sets the cell size: 4 x 1.5 x 2 with 8 cells gives cells of 0.5. The lower
  // bound avoids dividing by zero when all vertices coincide.
  const float cell = std::max({extent.x, extent.y, extent.z, 1e-6f}) / static_cast<float>(cells);

  // Each vertex's cluster: one per grid cell, bone and palette entry.
  struct Cluster {
    Vec3 sum{0.0f};
    int count = 0;
  };
  std::vector<Cluster> clusters;
  std::unordered_map<uint64_t, uint32_t> clusterOf;
  std::vector<uint32_t> vertexCluster(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const MergedVertex& v = mesh.vertices[i];
    const Vec3 g = (restOf(v) - lo) / cell;
    const uint64_t cx = static_cast<uint64_t>(std::clamp(static_cast<int>(g.x), 0, 1023));
    const uint64_t cy = static_cast<uint64_t>(std::clamp(static_cast<int>(g.y), 0, 1023));
    const uint64_t cz = static_cast<uint64_t>(std::clamp(static_cast<int>(g.z), 0, 1023));
    // Ten bits for each grid axis, hence the clamps to 1023, then ten for the bone and the palette
    // entry above them.
    const uint64_t key = cx | (cy << 10) | (cz << 20) | (static_cast<uint64_t>(v.index.y) << 30) |
                         (static_cast<uint64_t>(v.index.x) << 40);
    auto [it, fresh] = clusterOf.emplace(key, static_cast<uint32_t>(clusters.size()));
    if (fresh) clusters.emplace_back();
    // Sums the vertex's own position, not its rest position, so the averaged point still moves
    // correctly with its bone.
    clusters[it->second].sum += v.position;
    ++clusters[it->second].count;
    vertexCluster[i] = it->second;
  }

  std::unordered_set<uint64_t> seen;
  for (size_t b = 0; b < kBucketCount; ++b) {
    out.bucketStart[b] = static_cast<uint32_t>(out.indices.size());
    for (uint32_t t = mesh.bucketStart[b]; t + 2 < mesh.bucketStart[b + 1]; t += 3) {
      const uint32_t* tri = &mesh.indices[t];
      uint32_t c[3] = {vertexCluster[tri[0]], vertexCluster[tri[1]], vertexCluster[tri[2]]};
      if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
      uint32_t s[3] = {c[0], c[1], c[2]};
      std::sort(s, s + 3);
      // Sorting makes the key independent of corner order and winding, so of several triangles
      // over the same three clusters the first is kept, across all buckets. Keys are distinct
      // while there are fewer than 2,097,152 clusters, 21 bits each.
      const uint64_t key = (static_cast<uint64_t>(s[0]) << 42) ^ (static_cast<uint64_t>(s[1]) << 21) ^ s[2];
      if (!seen.insert(key).second) continue;
      Vec3 p[3];
      for (int k = 0; k < 3; ++k) p[k] = clusters[c[k]].sum / static_cast<float>(clusters[c[k]].count);
      const Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
      const float len = glm::length(n);
      // Three separate clusters can still lie on a line, which leaves no normal to compute. The
      // negated test rejects NaN too.
      if (!(len > 1e-12f)) continue;
      for (int k = 0; k < 3; ++k) {
        // Corners are not shared, because each triangle has its own flat normal. The texture
        // coordinate comes from the original corner, not from the cluster's average.
        const MergedVertex& src = mesh.vertices[tri[k]];
        out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
        out.vertices.push_back({p[k], n / len, src.uv, src.index});
      }
    }
  }
  out.bucketStart[kBucketCount] = static_cast<uint32_t>(out.indices.size());
  return out;
}

}  // namespace gr
