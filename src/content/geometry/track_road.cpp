#include "content/geometry/track_road.hpp"

#include <algorithm>
#include <cmath>

#include "content/geometry/mesh_builder.hpp"

namespace gr {
namespace {
// The barriers' collision walls reach this high above the road and this far behind their inner
// face: a car that meets one at full speed, at any angle, can neither climb it nor go through.
constexpr float kColliderWall = 8.0f;
constexpr float kColliderThick = 1.5f;
constexpr float kBarrierThick = 0.45f;
constexpr float kBarrierFooting = 2.5f;   // the outer face runs below the road, hiding the ground's edge
constexpr size_t kStationsPerPiece = 24;  // collider pieces of about 100 m of road
// Wall pieces of a few dozen metres: every car is tested against each piece near it, box by box.
constexpr size_t kWallStations = 8;

MaterialPtr Mat(const char* name, Color c, const std::string& texture, float gloss = 0.1f) {
  auto m = MakeMaterial(name, c, texture);
  m->gloss = gloss;
  return m;
}

// A quad with its own texture coordinates, its normal from the diagonals.
void QuadUv(Mesh& mesh, size_t slot, const Vec3 (&p)[4], const Vec2 (&uv)[4]) {
  Vec3 n = glm::cross(p[2] - p[0], p[3] - p[1]);
  float len = glm::length(n);
  n = len > 1e-12f ? n / len : kWorldUp;
  uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({p[i], n, uv[i]});
  auto& idx = mesh.submeshes[slot];
  idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Makes the up-facing quad a0-b0-b1-a1 (a: left, b: right; 0: this station, 1: the next).
// u runs across (u0 left, u1 right) and v along (v0 here, v1 at the next station); with
// `uAlong` the two swap, for textures whose stripes follow u.
void Strip(Mesh& mesh, size_t slot, const Vec3& l0, const Vec3& r0, const Vec3& r1, const Vec3& l1, float u0,
           float u1, float v0, float v1, bool uAlong = false) {
  Vec3 p[4] = {l0, r0, r1, l1};
  Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  if (uAlong)
    for (auto& t : uv) t = {t.y, t.x};
  Vec3 n = glm::cross(p[2] - p[0], p[3] - p[1]);
  if (n.y < 0.0f) {
    std::swap(p[1], p[3]);
    std::swap(uv[1], uv[3]);
  }
  QuadUv(mesh, slot, p, uv);
}

// A vertical wall quad between two stations, facing `outward`.
void Wall(Mesh& mesh, size_t slot, const Vec3& b0, const Vec3& b1, float h0Bottom, float h0Top,
          float h1Bottom, float h1Top, const Vec3& outward, float v0, float v1) {
  Vec3 p[4] = {{b0.x, h0Bottom, b0.z}, {b1.x, h1Bottom, b1.z}, {b1.x, h1Top, b1.z}, {b0.x, h0Top, b0.z}};
  Vec2 uv[4] = {{v0, 0}, {v1, 0}, {v1, 1}, {v0, 1}};
  Vec3 n = glm::cross(p[2] - p[0], p[3] - p[1]);
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(p[1], p[3]);
    std::swap(uv[1], uv[3]);
  }
  QuadUv(mesh, slot, p, uv);
}

std::vector<size_t> Stations(const TrackGeometry& g) {
  // A cross-section every 6 m on straights, closer where the road bends.
  const auto& s = g.Samples();
  std::vector<size_t> out{0};
  float along = 0.0f;
  for (size_t k = 1; k < s.size(); ++k) {
    along += glm::length(s[k].position - s[k - 1].position);
    float turn = std::acos(std::clamp(glm::dot(s[k].direction, s[out.back()].direction), -1.0f, 1.0f));
    if (along >= 6.0f || turn > 0.07f) {
      out.push_back(k);
      along = 0.0f;
    }
  }
  if (s.size() - out.back() < 2 && out.size() > 2) out.pop_back();
  return out;
}

// The triangle of the ground's grid under (x, z): its three corners' indices and their weights.
// Each cell's two triangles share the diagonal from (c, r) to (c + 1, r + 1).
struct GroundTriangle {
  size_t corner[3];
  float weight[3];
};

GroundTriangle TriangleAt(const TerrainBuild& t, float x, float z) {
  const float fx = (x - t.origin.x) / t.cellSize, fz = (z - t.origin.y) / t.cellSize;
  const int c = std::clamp(static_cast<int>(std::floor(fx)), 0, t.columns - 2);
  const int r = std::clamp(static_cast<int>(std::floor(fz)), 0, t.rows - 2);
  const float u = std::clamp(fx - static_cast<float>(c), 0.0f, 1.0f);
  const float v = std::clamp(fz - static_cast<float>(r), 0.0f, 1.0f);
  const size_t i00 = static_cast<size_t>(r * t.columns + c), i11 = i00 + static_cast<size_t>(t.columns) + 1;
  if (u >= v) return {{i00, i00 + 1, i11}, {1.0f - u, u - v, v}};
  return {{i00, i00 + static_cast<size_t>(t.columns), i11}, {1.0f - v, v - u, u}};
}

float HeightAt(const TerrainBuild& t, const GroundTriangle& tri) {
  return tri.weight[0] * t.heights[tri.corner[0]] + tri.weight[1] * t.heights[tri.corner[1]] +
         tri.weight[2] * t.heights[tri.corner[2]];
}

// The grid's cells are wider than the road, so where the road dips between two grid points the
// ground drawn could rise through it. Lowers the corners of every triangle that would, until the
// ground lies at least kRoadClearance under the road from barrier to barrier.
void SinkUnderRoad(const TrackGeometry& g, TerrainBuild& t) {
  constexpr float kRoadClearance = 0.25f;
  const float reach = g.Data().BarrierOffset() + kBarrierThick;
  for (int pass = 0; pass < 4; ++pass) {
    bool changed = false;
    for (const RouteSample& s : g.Samples())
      for (float lateral = -reach; lateral <= reach; lateral += 1.0f) {
        const Vec3 p = s.position + s.right * lateral;
        const GroundTriangle tri = TriangleAt(t, p.x, p.z);
        const float excess = HeightAt(t, tri) - (s.position.y - kRoadClearance);
        if (excess <= 0.0f) continue;
        for (size_t i : tri.corner) t.heights[i] -= excess;
        changed = true;
      }
    if (!changed) break;
  }
}

std::vector<MaterialPtr> RoadMaterials(const TrackData& d) {
  std::vector<MaterialPtr> m(kRoadSlotCount);
  m[kRoadAsphalt] = Mat("RoadAsphalt", d.roadColour, "asphalt", 0.15f);
  m[kRoadKerb] = Mat("RoadKerb", {1, 1, 1, 1}, "kerb", 0.2f);
  m[kRoadShoulder] = Mat("RoadShoulder", d.shoulderSurface.tint, d.shoulderSurface.texture);
  m[kRoadPaint] = Mat("RoadPaint", {0.95f, 0.95f, 0.92f, 1}, "", 0.3f);
  if (d.barrier == "tyres")
    m[kRoadBarrier] = Mat("BarrierTyres", {0.12f, 0.12f, 0.13f, 1}, "");
  else if (d.barrier == "rail")
    m[kRoadBarrier] = Mat("BarrierRail", {0.70f, 0.72f, 0.74f, 1}, "", 0.7f);
  else if (d.barrier == "fence")
    m[kRoadBarrier] = Mat("BarrierFence", {1, 1, 1, 1}, "wood");
  else if (d.barrier == "snow")
    m[kRoadBarrier] = Mat("BarrierSnow", {1, 1, 1, 1}, "snow", 0.3f);
  else
    m[kRoadBarrier] = Mat("BarrierConcrete", {1, 1, 1, 1}, "concrete");
  m[kRoadStartLine] = Mat("RoadStartLine", {1, 1, 1, 1}, "checker", 0.2f);
  return m;
}
}  // namespace

RoadBuild BuildRoad(const TrackGeometry& g) {
  const TrackData& d = g.Data();
  const auto& s = g.Samples();
  const std::vector<size_t> st = Stations(g);
  Mesh mesh;
  mesh.submeshes.resize(kRoadSlotCount);
  RoadBuild out;
  out.stations = st.size();

  const float hw = d.roadWidth * 0.5f, kerb = hw + d.kerbWidth, bo = d.BarrierOffset();
  const float bh = d.barrierHeight;
  const float lineIn = hw - 0.45f, lineOut = hw - 0.25f;
  auto at = [&](size_t k, float lateral, float lift = 0.0f) {
    return s[k].position + s[k].right * lateral + Vec3(0.0f, lift, 0.0f);
  };

  for (size_t i = 0; i < st.size(); ++i) {
    size_t a = st[i], b = st[(i + 1) % st.size()];
    float va = s[a].distance, vb = b == 0 ? g.Length() : s[b].distance;
    // Asphalt, textured in 4 m tiles.
    Strip(mesh, kRoadAsphalt, at(a, -hw), at(a, hw), at(b, hw), at(b, -hw), -hw / 4, hw / 4, va / 4, vb / 4);
    for (float side : {-1.0f, 1.0f}) {
      // Kerb: red and white a metre each (the texture has four stripes per tile).
      Strip(mesh, kRoadKerb, at(a, side * hw), at(a, side * kerb), at(b, side * kerb), at(b, side * hw), 0.0f,
            1.0f, va / 8, vb / 8, true);
      Strip(mesh, kRoadShoulder, at(a, side * kerb), at(a, side * bo), at(b, side * bo), at(b, side * kerb),
            va / 4, vb / 4, 0.0f, (bo - kerb) / 4);
      Strip(mesh, kRoadPaint, at(a, side * lineIn, 0.01f), at(a, side * lineOut, 0.01f),
            at(b, side * lineOut, 0.01f), at(b, side * lineIn, 0.01f), 0, 1, 0, 1);
      // Barrier: the face towards the road, its top, and an outer face reaching below the ground.
      Vec3 inA = at(a, side * bo), inB = at(b, side * bo);
      Vec3 outA = at(a, side * (bo + kBarrierThick)), outB = at(b, side * (bo + kBarrierThick));
      Vec3 toRoad = -s[a].right * side;
      Wall(mesh, kRoadBarrier, inA, inB, inA.y, inA.y + bh, inB.y, inB.y + bh, toRoad, va / 2, vb / 2);
      Strip(mesh, kRoadBarrier, inA + Vec3(0, bh, 0), outA + Vec3(0, bh, 0), outB + Vec3(0, bh, 0),
            inB + Vec3(0, bh, 0), va / 2, vb / 2, 0, 0.2f);
      Wall(mesh, kRoadBarrier, outA, outB, outA.y - kBarrierFooting, outA.y + bh, outB.y - kBarrierFooting,
           outB.y + bh, -toRoad, va / 2, vb / 2);
    }
    // Collision: one flat band from barrier to barrier, and a wall box on either side.
    if (i % kStationsPerPiece == 0) out.colliders.emplace_back();
    if (i % kWallStations == 0) out.barriers.emplace_back();
    ColliderPiece& piece = out.colliders.back();
    uint32_t c = static_cast<uint32_t>(piece.vertices.size());
    for (size_t k : {a, b})
      for (float side : {-1.0f, 1.0f}) piece.vertices.push_back(at(k, side * bo));
    // Per station: 0 left, 1 right; the next station +2.
    piece.indices.insert(piece.indices.end(), {c, c + 1, c + 3, c, c + 3, c + 2});
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 p0 = at(a, side * bo), p1 = at(b, side * bo);
      Vec3 along(p1.x - p0.x, 0.0f, p1.z - p0.z);
      const float length = glm::length(along);
      if (!(length > 1e-4f)) continue;
      along /= length;
      // The open side, towards the road.
      Vec3 open = glm::cross(kWorldUp, along);
      if (glm::dot(open, s[a].right) * side > 0.0f) open = -open;
      const float bottom = std::min(p0.y, p1.y) - kBarrierFooting;
      const float top = std::max(p0.y, p1.y) + kColliderWall;
      const Vec3 mid = 0.5f * (p0 + p1) - open * (0.5f * kColliderThick);
      WallCollider::Box box;
      box.center = {mid.x, 0.5f * (bottom + top), mid.z};
      box.rotation = glm::quat_cast(glm::mat3(open, kWorldUp, glm::cross(open, kWorldUp)));
      box.halfExtents = {0.5f * kColliderThick, 0.5f * (top - bottom), 0.5f * length};
      out.barriers.back().push_back(box);
    }
  }

  // Centre line: 3 m dashes, 6 m gaps.
  for (float at0 = 0.0f; at0 + 3.0f < g.Length(); at0 += 9.0f) {
    RouteSample p = g.At(at0), q = g.At(at0 + 3.0f);
    auto pt = [](const RouteSample& r, float lat) { return r.position + r.right * lat + Vec3(0, 0.01f, 0); };
    Strip(mesh, kRoadPaint, pt(p, -0.08f), pt(p, 0.08f), pt(q, 0.08f), pt(q, -0.08f), 0, 1, 0, 1);
  }
  // Start line: a chequered band across the asphalt.
  {
    RouteSample p = g.At(g.StartDistance() - 1.0f), q = g.At(g.StartDistance() + 1.0f);
    auto pt = [](const RouteSample& r, float lat) { return r.position + r.right * lat + Vec3(0, 0.012f, 0); };
    Strip(mesh, kRoadStartLine, pt(p, -hw), pt(p, hw), pt(q, hw), pt(q, -hw), 0.0f, d.roadWidth / 2.0f, 0.0f,
          0.25f);
  }
  // Grid boxes: a painted bar in front of every slot.
  for (const GridSlot& slot : g.Grid()) {
    RouteSample r = g.At(slot.distance + 2.6f), r2 = g.At(slot.distance + 2.85f);
    auto pt = [&](const RouteSample& q, float lat) {
      return q.position + q.right * lat + Vec3(0, 0.011f, 0);
    };
    Strip(mesh, kRoadPaint, pt(r, slot.lateral - 1.1f), pt(r, slot.lateral + 1.1f),
          pt(r2, slot.lateral + 1.1f), pt(r2, slot.lateral - 1.1f), 0, 1, 0, 1);
  }

  mesh.ComputeBounds();
  out.mesh = std::make_shared<Mesh>(std::move(mesh));
  out.materials = RoadMaterials(d);
  return out;
}

TerrainBuild BuildTerrain(const TrackGeometry& g) {
  const TrackData& d = g.Data();
  TerrainBuild t;
  t.columns = t.rows = d.terrainCells + 1;
  t.cellSize = d.terrainSize / static_cast<float>(d.terrainCells);
  t.origin = g.TerrainCenter() - Vec2(d.terrainSize * 0.5f);
  t.heights.resize(static_cast<size_t>(t.columns * t.rows));
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c)
      t.heights[static_cast<size_t>(r * t.columns + c)] = g.GroundHeight(
          t.origin.x + static_cast<float>(c) * t.cellSize, t.origin.y + static_cast<float>(r) * t.cellSize);

  SinkUnderRoad(g, t);

  Mesh mesh;
  mesh.submeshes.resize(1);
  auto h = [&](int c, int r) {
    c = std::clamp(c, 0, t.columns - 1), r = std::clamp(r, 0, t.rows - 1);
    return t.heights[static_cast<size_t>(r * t.columns + c)];
  };
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) {
      Vec3 p{t.origin.x + static_cast<float>(c) * t.cellSize, h(c, r),
             t.origin.y + static_cast<float>(r) * t.cellSize};
      // Smooth normal from the neighbours' heights.
      Vec3 n = glm::normalize(Vec3(h(c - 1, r) - h(c + 1, r), 2.0f * t.cellSize, h(c, r - 1) - h(c, r + 1)));
      mesh.vertices.push_back({p, n, {p.x / 8.0f, p.z / 8.0f}});
    }
  auto& idx = mesh.submeshes[0];
  for (int r = 0; r + 1 < t.rows; ++r)
    for (int c = 0; c + 1 < t.columns; ++c) {
      uint32_t i00 = static_cast<uint32_t>(r * t.columns + c), i10 = i00 + 1;
      uint32_t i01 = static_cast<uint32_t>((r + 1) * t.columns + c), i11 = i01 + 1;
      // Wound so the faces look up (+Y) with +X right and +Z forward.
      idx.insert(idx.end(), {i00, i01, i11, i00, i11, i10});
    }
  mesh.ComputeBounds();
  t.mesh = std::make_shared<Mesh>(std::move(mesh));
  t.material = Mat("Terrain", d.terrain.tint, d.terrain.texture, 0.05f);
  return t;
}

void AddVerges(const TrackGeometry& g, const TerrainBuild& terrain, RoadBuild& road) {
  // Across the verge: from the back of the barrier's wall (under it the wall fills all, and a car
  // pressed into the wall must not meet a bank rising behind it) out to these distances behind
  // its face (m).
  constexpr float kAcross[] = {kColliderThick, 5.0f, 10.0f, 15.0f};
  constexpr size_t kRings = std::size(kAcross);
  const auto& s = g.Samples();
  const std::vector<size_t> st = Stations(g);
  const float bo = g.Data().BarrierOffset();
  // How far out the verge of station k on `side` may reach: not into the road or its walls again
  // (round the inside of a tight bend), and not past halfway to another part of the road, whose
  // own verge takes over there.
  auto reach = [&](size_t k, float side) {
    for (float d = kAcross[1]; d <= kAcross[kRings - 1]; d += 1.0f) {
      const Vec3 p = s[k].position + s[k].right * (side * (bo + d));
      const TrackGeometry::Nearest n = g.NearestRoute(p.x, p.z, bo + d);
      if (n.sample < 0) continue;
      const float gap = std::fabs(s[static_cast<size_t>(n.sample)].distance - s[k].distance);
      if (n.lateral < bo + kColliderThick + 0.5f || std::min(gap, g.Length() - gap) > 2.0f * (bo + d) + 10.0f)
        return d - 1.0f;
    }
    return kAcross[kRings - 1];
  };
  std::vector<float> reachLeft(st.size()), reachRight(st.size());
  for (size_t i = 0; i < st.size(); ++i)
    reachLeft[i] = reach(st[i], -1.0f), reachRight[i] = reach(st[i], 1.0f);

  // Into the road's own pieces: no more bodies for the cars to be tested against.
  for (float side : {-1.0f, 1.0f})
    for (size_t i = 0; i < st.size(); ++i) {
      ColliderPiece& piece = road.colliders[std::min(i / kStationsPerPiece, road.colliders.size() - 1)];
      const uint32_t base = static_cast<uint32_t>(piece.vertices.size());
      for (size_t j : {i, (i + 1) % st.size()}) {
        const RouteSample& at = s[st[j]];
        const float limit = side < 0.0f ? reachLeft[j] : reachRight[j];
        for (float across : kAcross) {
          const Vec3 p = at.position + at.right * (side * (bo + std::min(across, limit)));
          piece.vertices.push_back({p.x, HeightAt(terrain, TriangleAt(terrain, p.x, p.z)), p.z});
        }
      }
      // The rings at this station, then at the next; the winding does not matter to a collider.
      for (uint32_t r = 0; r + 1 < kRings; ++r) {
        const uint32_t a = base + r, b = base + r + 1, c = base + kRings + r + 1, d = base + kRings + r;
        piece.indices.insert(piece.indices.end(), {a, b, c, a, c, d});
      }
    }
}

}  // namespace gr
