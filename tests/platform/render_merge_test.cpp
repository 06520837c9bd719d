// Merging meshes for drawing: palette entries for the slots' materials, one bone per object,
// triangles ordered by how they are drawn, static scenery by area, and coarse copies.
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <set>

#include "platform/render/mesh_merge.hpp"

namespace gr {
namespace {

// A unit box per slot, slot i shifted i units along x.
std::shared_ptr<Mesh> Boxes(size_t slots, float size = 1.0f) {
  auto m = std::make_shared<Mesh>();
  for (size_t s = 0; s < slots; ++s) {
    const Vec3 o(static_cast<float>(s) * 2.0f, 0.0f, 0.0f);
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int c = 0; c < 8; ++c)
      m->vertices.push_back(
          {o + size * Vec3((c & 1) ? 1 : -1, (c & 2) ? 1 : -1, (c & 4) ? 1 : -1), Vec3(0, 1, 0), Vec2(0)});
    static const uint32_t faces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                       2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    std::vector<uint32_t> idx;
    for (uint32_t f : faces) idx.push_back(base + f);
    m->submeshes.push_back(idx);
  }
  m->ComputeBounds();
  return m;
}

std::shared_ptr<const Material> Mat(const char* name, Color c = {1, 1, 1, 1}, bool emissive = false) {
  auto m = MakeMaterial(name, c);
  m->emissive = emissive;
  return m;
}

MergeSource Source(const std::shared_ptr<Mesh>& mesh, std::vector<std::shared_ptr<const Material>> mats,
                   std::vector<bool> textured = {}, Mat4 transform = Mat4(1.0f)) {
  MergeSource s;
  s.mesh = mesh.get();
  s.transform = transform;
  textured.resize(mats.size(), false);
  s.materials = std::move(mats);
  s.textured = std::move(textured);
  return s;
}

// The palette entries that the triangles of [first, first + count) use.
std::set<int> EntriesIn(const MergedMesh& m, IndexRange r) {
  std::set<int> out;
  for (uint32_t i = r.first; i < r.first + r.count; ++i)
    out.insert(static_cast<int>(m.vertices[m.indices[i]].index.x));
  return out;
}

TEST(RenderMerge, AGroupIsOneBatchWithAPaletteEntryPerMaterialAndABonePerObject) {
  auto body = Boxes(3), wheel = Boxes(2);
  auto paint = Mat("Paint"), glass = Mat("Glass", {0.1f, 0.1f, 0.2f, 1}),
       lamp = Mat("Lamp", {1, 1, 1, 1}, true);
  auto tyre = Mat("Tyre"), veil = Mat("Veil", {1, 1, 1, 0.5f}), asphalt = Mat("Asphalt");
  // The body repaints slots 0 and 2 with one material: both take one entry.
  std::vector<MergeSource> sources{Source(body, {paint, glass, paint}), Source(wheel, {tyre, lamp}),
                                   Source(wheel, {veil, asphalt}, {false, true})};
  sources[1].castShadow = false;
  auto batches = MergeGroup(sources);
  ASSERT_EQ(batches.size(), 1u);
  const MergedBatch& b = batches[0];
  EXPECT_EQ(b.sources, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(b.palette.size(), 6u);
  EXPECT_EQ(b.palette[0], paint);
  EXPECT_EQ(b.palette[1], glass);
  EXPECT_EQ(b.mesh.TriangleCount(), 7u * 12u);
  // Every vertex keeps its slot's material and its object's bone.
  for (const MergedVertex& v : b.mesh.vertices) {
    const int entry = static_cast<int>(v.index.x), bone = static_cast<int>(v.index.y);
    ASSERT_LT(entry, 6);
    ASSERT_LT(bone, 3);
    if (bone == 0) {
      EXPECT_TRUE(entry == 0 || entry == 1);
      if (v.position.x > 3.0f) {
        EXPECT_EQ(entry, 0) << "slot 2 took the paint";
      }
    }
  }
  // Buckets: the lamp (emissive) and the wheel's tyre (no shadow) draw without casting, the veil
  // blends, the asphalt is textured.
  const MergedMesh& m = b.mesh;
  EXPECT_EQ(EntriesIn(m, m.Opaque(false)), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(EntriesIn(m, m.Casters()), (std::set<int>{0, 1, 5}));
  EXPECT_EQ(EntriesIn(m, m.Opaque(true)), (std::set<int>{5}));
  EXPECT_EQ(EntriesIn(m, m.Blended()), (std::set<int>{4}));
  EXPECT_EQ(m.Opaque(false).count + m.Opaque(true).count + m.Blended().count, m.indices.size());
}

TEST(RenderMerge, GroupsSplitWhenThePaletteOrTheBonesRunOut) {
  auto mesh = Boxes(1);
  std::vector<MergeSource> many;
  for (size_t i = 0; i < kMaxBones + 3; ++i) many.push_back(Source(mesh, {Mat("Same")}));
  auto batches = MergeGroup(many);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].sources.size(), kMaxBones);
  EXPECT_EQ(batches[1].sources, (std::vector<uint32_t>{16, 17, 18}));
  EXPECT_EQ(batches[1].mesh.vertices.front().index.y, 0.0f) << "bones count from 0 in each batch";

  // Twelve materials a source: three sources fill 32 entries only if they share none.
  auto wide = Boxes(12);
  std::vector<MergeSource> colourful;
  for (int s = 0; s < 3; ++s) {
    std::vector<std::shared_ptr<const Material>> mats;
    for (int i = 0; i < 12; ++i) mats.push_back(Mat("M"));
    colourful.push_back(Source(wide, mats));
  }
  batches = MergeGroup(colourful);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].palette.size(), 24u);
  EXPECT_EQ(batches[1].palette.size(), 12u);
  size_t triangles = 0;
  for (const auto& b : batches) triangles += b.mesh.TriangleCount();
  EXPECT_EQ(triangles, 3u * 12u * 12u) << "nothing is lost";
}

TEST(RenderMerge, StaticSceneryGoesToTheAreaOfEachTriangleInWorldSpace) {
  auto box = Boxes(1, 0.5f);
  auto stone = Mat("Stone"), grass = Mat("Grass");
  std::vector<MergeSource> sources;
  // Three boxes in area (0, 0), one in (1, 0) and one in (-1, 2), with cells of 10 units.
  for (float x : {1.0f, 4.0f, 8.0f, 12.0f})
    sources.push_back(Source(box, {stone}, {}, glm::translate(Mat4(1.0f), Vec3(x, 0, 1))));
  sources.push_back(Source(box, {grass}, {true}, glm::translate(Mat4(1.0f), Vec3(-5, 3, 25))));
  auto batches = MergeStatic(sources, 10.0f);
  ASSERT_EQ(batches.size(), 3u);
  size_t inFirst = 0;
  for (const auto& b : batches) {
    EXPECT_EQ(b.palette.size(), 1u);
    for (const auto& v : b.mesh.vertices) {
      EXPECT_GE(v.position.x, b.boundsMin.x);
      EXPECT_LE(v.position.x, b.boundsMax.x);
      EXPECT_EQ(v.index.y, 0.0f);
    }
    if (b.boundsMin.x > 0.0f && b.boundsMax.x < 9.0f) inFirst = b.mesh.TriangleCount();
  }
  EXPECT_EQ(inFirst, 3u * 12u);
  // Placed in the world: the grass box sits around (-5, 3, 25).
  const MergedBatch* grassy = nullptr;
  for (const auto& b : batches)
    if (b.palette[0] == grass) grassy = &b;
  ASSERT_NE(grassy, nullptr);
  EXPECT_NEAR(grassy->boundsMin.x, -5.5f, 1e-5f);
  EXPECT_NEAR(grassy->boundsMax.y, 3.5f, 1e-5f);
  EXPECT_EQ(grassy->mesh.Opaque(true).count, 36u);

  // More materials than one palette holds in one area: a second batch there, nothing lost.
  std::vector<MergeSource> crowded;
  for (size_t i = 0; i < kMaxPaletteEntries + 5; ++i)
    crowded.push_back(Source(box, {Mat("Each")}, {}, glm::translate(Mat4(1.0f), Vec3(5, 0, 5))));
  batches = MergeStatic(crowded, 10.0f);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].palette.size(), kMaxPaletteEntries);
  EXPECT_EQ(batches[0].mesh.TriangleCount() + batches[1].mesh.TriangleCount(), crowded.size() * 12u);
}

TEST(RenderMerge, TheGroundIsDrawnAfterWhatStandsOnIt) {
  // Listed first, the wide ground still comes last in the area's draw, so that the depth test
  // rejects what the box hides of it.
  auto ground = Boxes(1, 4.0f), box = Boxes(1, 0.5f);
  auto grass = Mat("Grass"), stone = Mat("Stone");
  std::vector<MergeSource> sources{Source(ground, {grass}, {}, glm::translate(Mat4(1.0f), Vec3(5, -4, 5))),
                                   Source(box, {stone}, {}, glm::translate(Mat4(1.0f), Vec3(5, 0.5f, 5)))};
  auto batches = MergeStatic(sources, 10.0f);
  ASSERT_EQ(batches.size(), 1u);
  const MergedMesh& m = batches[0].mesh;
  const IndexRange r = m.Opaque(false);
  ASSERT_EQ(r.count, 72u);
  auto entryAt = [&](uint32_t i) {
    return batches[0].palette[static_cast<size_t>(m.vertices[m.indices[i]].index.x)];
  };
  EXPECT_EQ(entryAt(r.first), stone);
  EXPECT_EQ(entryAt(r.first + r.count - 1), grass);
}

TEST(RenderMerge, BrokenIndicesAndEmptySlotsAreLeftOut) {
  auto mesh = Boxes(2);
  mesh->submeshes[1][4] = 999;  // one triangle points past the vertices
  auto batches = MergeGroup(
      std::vector<MergeSource>{Source(mesh, {Mat("A"), Mat("B")}), Source(mesh, {nullptr, Mat("C")})});
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].mesh.TriangleCount(), 12u + 11u + 11u);
  EXPECT_EQ(batches[0].palette.size(), 3u);
}

TEST(RenderMerge, ACoarseCopyHasFewerTrianglesAndKeepsBonesEntriesAndBuckets) {
  // A finely cut slab: a grid of quads over a 4 x 4 square, two materials, two bones.
  auto fine = std::make_shared<Mesh>();
  fine->submeshes.resize(2);
  const int n = 32;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      fine->vertices.push_back(
          {Vec3(4.0f * x / n, 0.02f * ((x + z) % 2), 4.0f * z / n), Vec3(0, 1, 0), Vec2(0)});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + n + 1, d = c + 1;
      auto& sub = fine->submeshes[x < n / 2 ? 0 : 1];
      sub.insert(sub.end(), {a, b, d, a, d, c});
    }
  auto lamp = Mat("Lamp", {1, 1, 0, 1}, true);
  auto batches = MergeGroup(
      std::vector<MergeSource>{Source(fine, {Mat("Paint"), lamp}), Source(fine, {Mat("Paint2"), lamp})});
  ASSERT_EQ(batches.size(), 1u);
  const MergedMesh& full = batches[0].mesh;
  const Mat4 rest[2] = {Mat4(1.0f), glm::translate(Mat4(1.0f), Vec3(0, 0, 5))};
  const MergedMesh coarse = Coarsen(full, rest, 6);
  EXPECT_GT(coarse.TriangleCount(), 0u);
  EXPECT_LT(coarse.TriangleCount() * 8, full.TriangleCount());
  EXPECT_EQ(EntriesIn(coarse, coarse.Casters()), EntriesIn(full, full.Casters()));
  EXPECT_EQ(EntriesIn(coarse, coarse.Opaque(false)), EntriesIn(full, full.Opaque(false)));
  std::set<float> bones;
  for (const auto& v : coarse.vertices) {
    bones.insert(v.index.y);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    // Still within the slab.
    EXPECT_GE(v.position.x, -1e-4f);
    EXPECT_LE(v.position.x, 4.0f + 1e-4f);
  }
  EXPECT_EQ(bones, (std::set<float>{0.0f, 1.0f}));
  EXPECT_EQ(Coarsen(MergedMesh{}, rest, 6).TriangleCount(), 0u);
}

}  // namespace
}  // namespace gr
