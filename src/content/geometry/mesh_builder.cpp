/*
 * Gathers vertices and, per material slot, triangle indices in mesh_, then hands out a finished
 * copy. Solids are broken into faces that pass through OrientedQuad or OrientedTriangle, which
 * pick the winding from a rough outward direction, and end in Quad or Triangle, which append fresh
 * vertices sharing one flat normal. Append instead copies another builder's vertices and indices,
 * shifting the indices. Slots grow on demand, so shapes can be added in any order, and Build
 * leaves the builder usable for more.
 */
#include "content/geometry/mesh_builder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gr {
namespace {

Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // A triangle with no area has no direction; dividing by its zero length would put NaNs in the
  // vertices, so it gets a plain upward normal.
  return len > 1e-12f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
}
}  // namespace

MeshBuilder::MeshBuilder(size_t slots) { mesh_.submeshes.resize(slots); }

void MeshBuilder::EnsureSlots(size_t slots) {
  // Grows and never shrinks, so a small slot number leaves lists already filled alone.
  if (mesh_.submeshes.size() < slots) mesh_.submeshes.resize(slots);
}

uint32_t MeshBuilder::AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
  mesh_.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::Triangle(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Must come before idx is taken: resizing submeshes could move the lists and leave the reference
  // dangling. AddVertex touches the vertices alone, so idx stays good below.
  EnsureSlots(slot + 1);
  Vec3 n = FaceNormal(a, b, c);
  auto& idx = mesh_.submeshes[slot];
  // Texture coordinates come from the position, so a texture keeps its scale whatever the
  // triangle's size; Quad stretches one copy from corner to corner instead.
  idx.push_back(AddVertex(a, n, {a.x + a.y, a.z}));
  idx.push_back(AddVertex(b, n, {b.x + b.y, b.z}));
  idx.push_back(AddVertex(c, n, {c.x + c.y, c.z}));
}

void MeshBuilder::Quad(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  EnsureSlots(slot + 1);
  // One normal for the whole quad, from its diagonals: stays right for slightly bent quads.
  Vec3 n = glm::cross(c - a, d - b);
  float len = glm::length(n);
  n = len > 1e-12f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
  // Four vertices serve both halves, which works because they share the quad's one normal.
  uint32_t ia = AddVertex(a, n, {0, 0}), ib = AddVertex(b, n, {1, 0}), ic = AddVertex(c, n, {1, 1}),
           id = AddVertex(d, n, {0, 1});
  auto& idx = mesh_.submeshes[slot];
  // A quad folded over itself (a ribbon round a tight bend) has a half wound against the normal:
  // wind it the normal's way, as culling reads the winding.
  const auto add = [&](uint32_t i0, uint32_t i1, uint32_t i2, const Vec3& p0, const Vec3& p1,
                       const Vec3& p2) {
    // A flat convex quad passes unchanged, as both halves agree with n. A half with no area gives
    // a dot product of zero and is kept as it is.
    if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) < 0.0f) std::swap(i1, i2);
    idx.insert(idx.end(), {i0, i1, i2});
  };
  add(ia, ib, ic, a, b, c);
  add(ia, ic, id, a, c, d);
}

void MeshBuilder::Box(size_t slot, const Vec3& c, const Vec3& h) { Box(slot, c, h, Quat(1, 0, 0, 0)); }

// The corners are listed in the order Hexahedron expects, bottom ring then top ring, and turned
// about the centre before c is added.
void MeshBuilder::Box(size_t slot, const Vec3& c, const Vec3& h, const Quat& r) {
  std::array<Vec3, 8> k;
  const Vec3 local[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z},
                         {-h.x, h.y, -h.z},  {h.x, h.y, -h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  for (int i = 0; i < 8; ++i) k[static_cast<size_t>(i)] = c + r * local[i];
  Hexahedron(slot, k);
}

// The mean of the corners stands in for the inside of the body, so it must lie behind each face:
// convex or mildly dented shapes work, strongly hollow ones would get faces turned inwards.
void MeshBuilder::Hexahedron(size_t slot, const std::array<Vec3, 8>& k) {
  Vec3 centre(0.0f);
  for (auto& p : k) centre += p;
  centre /= 8.0f;
  // Faces as quads of corner indices; each is turned outwards against the centre below.
  static const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                  {2, 6, 7, 3}, {1, 5, 6, 2}, {3, 7, 4, 0}};
  for (auto& f : faces) {
    const Vec3 &a = k[static_cast<size_t>(f[0])], &b = k[static_cast<size_t>(f[1])],
               &c = k[static_cast<size_t>(f[2])], &d = k[static_cast<size_t>(f[3])];
    // Degenerate faces (a wedge's collapsed edge) are left out.
    if (glm::length(glm::cross(c - a, d - b)) < 1e-8f) continue;
    // The vector from the body's centre to the face's centre decides the side, so the order of
    // corners in the table need only go round the face, either way.
    OrientedQuad(slot, a, b, c, d, (a + b + c + d) * 0.25f - centre);
  }
}

// The outward vector needs no unit length, since only the sign of the dot product counts.
// Reversing the corners flips the normal, and also mirrors the texture in v, because d now takes
// the (0, 0) corner.
void MeshBuilder::OrientedQuad(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                               const Vec3& outward) {
  if (glm::dot(glm::cross(c - a, d - b), outward) >= 0.0f)
    Quad(slot, a, b, c, d);
  else
    Quad(slot, d, c, b, a);
}

void MeshBuilder::OrientedTriangle(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c,
                                   const Vec3& outward) {
  // At exactly zero, as for a triangle with no area, the given order stands.
  if (glm::dot(glm::cross(b - a, c - a), outward) >= 0.0f)
    Triangle(slot, a, b, c);
  else
    Triangle(slot, a, c, b);
}

void MeshBuilder::CylinderX(size_t slot, const Vec3& c, float radius, float halfWidth, int sides) {
  Cylinder(slot, c, Quat(1, 0, 0, 0), radius, halfWidth, sides);
}

// Facets run round the turned X axis, with l and r the offsets to the two ends. Needs at least
// three sides.
void MeshBuilder::Cylinder(size_t slot, const Vec3& c, const Quat& rotation, float radius, float halfLength,
                           int sides, Ends ends) {
  const Vec3 axis = rotation * kRight;
  const Vec3 l = -axis * halfLength, r = axis * halfLength;
  const auto rim = [&](int i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return rotation * Vec3(0.0f, std::cos(a) * radius, std::sin(a) * radius);
  };
  for (int i = 0; i < sides; ++i) {
    const Vec3 p0 = rim(i), p1 = rim(i + 1);
    // The sum of two neighbouring rim points aims through the middle of the facet, away from the
    // axis. With two sides it would cancel to zero.
    OrientedQuad(slot, c + l + p0, c + l + p1, c + r + p1, c + r + p0, p0 + p1);
  }
  if (ends == Ends::Top || ends == Ends::Both) Fan(slot, c + r, rotation, radius, sides, axis);
  if (ends == Ends::Bottom || ends == Ends::Both) Fan(slot, c + l, rotation, radius, sides, -axis);
}

void MeshBuilder::Disc(size_t slot, const Vec3& c, const Quat& rotation, float radius, int sides) {
  Fan(slot, c, rotation, radius, sides, rotation * kRight);
}

void MeshBuilder::Fan(size_t slot, const Vec3& c, const Quat& rotation, float radius, int sides,
                      const Vec3& outward) {
  const auto rim = [&](int i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return c + rotation * Vec3(0.0f, std::cos(a) * radius, std::sin(a) * radius);
  };
  // From the first corner: two triangles fewer than from the centre.
  for (int i = 1; i + 1 < sides; ++i) OrientedTriangle(slot, rim(0), rim(i), rim(i + 1), outward);
}

void MeshBuilder::Loft(size_t slot, const std::vector<std::vector<Vec3>>& rings) {
  // A single ring has no neighbour to join to or to face its cap away from, so nothing is added.
  if (rings.size() < 2) return;
  auto centreOf = [](const std::vector<Vec3>& ring) {
    Vec3 c(0.0f);
    for (const Vec3& p : ring) c += p;
    return ring.empty() ? c : c / static_cast<float>(ring.size());
  };
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    const auto &a = rings[k], &b = rings[k + 1];
    const size_t n = std::min(a.size(), b.size());
    // The point midway between the two ring centres serves as the inside for this stretch, so the
    // tube may bend as long as each ring stays convex round its centre.
    const Vec3 axis = 0.5f * (centreOf(a) + centreOf(b));
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      const Vec3 &p0 = a[i], &p1 = a[j], &p2 = b[j], &p3 = b[i];
      // Quads collapsed to a line or point are skipped, as they would only add vertices with the
      // fallback normal.
      if (glm::length(glm::cross(p2 - p0, p3 - p1)) < 1e-8f) continue;
      OrientedQuad(slot, p0, p1, p2, p3, 0.25f * (p0 + p1 + p2 + p3) - axis);
    }
  }
  // Caps: fans over the end rings, facing away from their neighbours.
  for (size_t end : {size_t{0}, rings.size() - 1}) {
    const auto& ring = rings[end];
    const Vec3 c = centreOf(ring);
    // With two rings each cap takes the other ring as its neighbour, so they face opposite ways. A
    // ring whose corners all coincide makes a pointed end: its cap triangles have no area and are
    // skipped below.
    const Vec3 out = c - centreOf(rings[end == 0 ? 1 : end - 1]);
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
      if (glm::length(glm::cross(ring[i] - ring[0], ring[i + 1] - ring[0])) < 1e-8f) continue;
      OrientedTriangle(slot, ring[0], ring[i], ring[i + 1], out);
    }
  }
}

void MeshBuilder::CylinderY(size_t slot, const Vec3& base, float rb, float rt, float height, int sides,
                            Ends ends, float turn) {
  const Vec3 top = base + Vec3(0, height, 0);
  // Half a facet's angle sets corners over the flats of an unturned cylinder: 30 degrees for six
  // sides, whose facets span 60 each.
  const float off = turn * kPi / 180.0f;
  const auto corner = [&](int i) {
    const float a = off + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return Vec3(std::cos(a), 0, std::sin(a));
  };
  for (int i = 0; i < sides; ++i) {
    const Vec3 d0 = corner(i), d1 = corner(i + 1);
    Vec3 out = d0 + d1;
    // A top radius of zero makes a point, and one triangle per side replaces a quad with an empty
    // half: six triangles for a six-sided cone rather than twelve. The outward vector is level,
    // which suffices for sloping sides when the height is positive.
    if (rt > 1e-4f)
      OrientedQuad(slot, base + d0 * rb, base + d1 * rb, top + d1 * rt, top + d0 * rt, out);
    else
      OrientedTriangle(slot, base + d0 * rb, base + d1 * rb, top, out);
  }
  // The end polygons as fans from their first corner: two triangles fewer than from the centre.
  for (int i = 1; i + 1 < sides; ++i) {
    const Vec3 d0 = corner(0), d1 = corner(i), d2 = corner(i + 1);
    // An end that has shrunk to a point gets no cap even when asked for, so a cone with Ends::Both
    // is closed at the bottom alone.
    if ((ends == Ends::Bottom || ends == Ends::Both) && rb > 1e-4f)
      OrientedTriangle(slot, base + d0 * rb, base + d1 * rb, base + d2 * rb, -kWorldUp);
    if ((ends == Ends::Top || ends == Ends::Both) && rt > 1e-4f)
      OrientedTriangle(slot, top + d0 * rt, top + d1 * rt, top + d2 * rt, kWorldUp);
  }
}

void MeshBuilder::RingY(size_t slot, const Vec3& centre, float inner, float outer, int sides) {
  const auto corner = [&](int i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return Vec3(std::cos(a), 0, std::sin(a));
  };
  for (int i = 0; i < sides; ++i) {
    const Vec3 d0 = corner(i), d1 = corner(i + 1);
    // Orienting towards the world's up keeps the ring facing up whichever of the two radii is
    // larger.
    OrientedQuad(slot, centre + d0 * inner, centre + d1 * inner, centre + d1 * outer, centre + d0 * outer,
                 kWorldUp);
  }
}

void MeshBuilder::Append(const MeshBuilder& other, const Mat4& transform, size_t slotOffset) {
  EnsureSlots(other.SlotCount() + slotOffset);
  // Taken before any vertex is copied: the other builder's index 0 becomes this one, and its
  // triangles keep pointing at their own vertices.
  const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
  // The inverse transpose keeps normals square to their faces, and the scale it brings in is
  // divided out below. The transform must be invertible and must not mirror, because the winding
  // is copied unchanged.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Vertex& v : other.mesh_.vertices) {
    Vec3 p = Vec3(transform * Vec4(v.position, 1.0f));
    Vec3 n = normalMatrix * v.normal;
    float len = glm::length(n);
    mesh_.vertices.push_back({p, len > 1e-12f ? n / len : v.normal, v.uv});
  }
  for (size_t s = 0; s < other.mesh_.submeshes.size(); ++s)
    for (uint32_t i : other.mesh_.submeshes[s]) mesh_.submeshes[s + slotOffset].push_back(base + i);
}

// A slot the mesh does not have counts as empty and gives zero.
float SubmeshArea(const Mesh& mesh, size_t slot) {
  if (slot >= mesh.submeshes.size()) return 0.0f;
  const auto& idx = mesh.submeshes[slot];
  float area = 0.0f;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vec3& a = mesh.vertices[idx[i]].position;
    const Vec3& b = mesh.vertices[idx[i + 1]].position;
    const Vec3& c = mesh.vertices[idx[i + 2]].position;
    // The cross product's length is the area of the parallelogram on two edges; the triangle is
    // half of it.
    area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

float MeshBuilder::SlotArea(size_t slot) const { return SubmeshArea(mesh_, slot); }

size_t MeshBuilder::TriangleCount() const {
  size_t n = 0;
  // Three indices make a triangle, and empty halves of collapsed quads are counted too.
  for (auto& s : mesh_.submeshes) n += s.size() / 3;
  return n;
}

MeshPtr MeshBuilder::Build(MeshPtr simpler) const {
  // Copying the mesh leaves the builder untouched, so it can be built again, appended elsewhere or
  // kept in a cache.
  auto m = std::make_shared<Mesh>(mesh_);
  m->ComputeBounds();
  m->simpler = std::move(simpler);
  return m;
}

}  // namespace gr
