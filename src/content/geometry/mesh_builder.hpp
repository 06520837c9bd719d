// MeshBuilder: assembles low-poly meshes from boxes, wedges, cylinders and strips, one index list
// per material slot. Faces are flat-shaded (each face has its own vertices) for the low-poly look.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math.hpp"
#include "platform/mesh.hpp"

namespace gr {

class MeshBuilder {
 public:
  /// A builder whose mesh has `slots` material slots (unused slots stay empty).
  explicit MeshBuilder(size_t slots = 1);

  size_t SlotCount() const { return mesh_.submeshes.size(); }
  /// Makes sure the mesh has at least `slots` slots.
  void EnsureSlots(size_t slots);

  /// A flat quad a-b-c-d (counter-clockwise seen from the side the normal points to).
  void Quad(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
  void Triangle(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c);
  /// The same, wound so that the face looks towards `outward`.
  void OrientedQuad(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                    const Vec3& outward);
  void OrientedTriangle(size_t slot, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward);
  /// An axis-aligned box.
  void Box(size_t slot, const Vec3& center, const Vec3& halfExtents);
  /// A box turned by `rotation` about its centre.
  void Box(size_t slot, const Vec3& center, const Vec3& halfExtents, const Quat& rotation);
  /// A hexahedron from its eight corners: bottom face 0-3 then top face 4-7, both in the same
  /// winding seen from above (x-, z-), (x+, z-), (x+, z+), (x-, z+). Gives wedges and tapers.
  void Hexahedron(size_t slot, const std::array<Vec3, 8>& corners);
  /// A cylinder along the X axis (wheels), `sides` facets.
  void CylinderX(size_t slot, const Vec3& center, float radius, float halfWidth, int sides);
  /// A closed tube through convex rings of the same corner count (in order round each ring), one
  /// flat quad per pair of corners from ring to ring, the first and last rings capped.
  void Loft(size_t slot, const std::vector<std::vector<Vec3>>& rings);
  /// Which ends of a cylinder are closed: a trunk standing in the ground needs no bottom, a fir's
  /// tier, seen from under its skirt, does; a lamp against its housing needs only its face.
  enum class Ends { Open, Bottom, Top, Both };
  /// A cylinder along the X axis turned by `rotation` about its centre (lamps, a spare wheel);
  /// its bottom is the end at -X before the turn, its top the one at +X.
  void Cylinder(size_t slot, const Vec3& center, const Quat& rotation, float radius, float halfLength,
                int sides, Ends ends = Ends::Both);
  /// A flat disc of `sides` corners facing +X, turned by `rotation` about its centre (a lamp's lens
  /// flush with its housing, the dark hole of a tyre lying flat): a cylinder's end alone.
  void Disc(size_t slot, const Vec3& center, const Quat& rotation, float radius, int sides);
  /// An upright cylinder or cone (trunks, poles, firs): radii at the bottom and the top. `turn`
  /// rotates the facets about the axis, in degrees.
  void CylinderY(size_t slot, const Vec3& base, float radiusBottom, float radiusTop, float height, int sides,
                 Ends ends = Ends::Both, float turn = 0.0f);
  /// A flat ring facing up, between two circles of `sides` corners at the angles CylinderY's take:
  /// the part of an upright cylinder's top that something standing on it leaves in view.
  void RingY(size_t slot, const Vec3& centre, float innerRadius, float outerRadius, int sides);

  /// Appends every triangle of `other`, placed by `transform` (rotation, uniform scale, translation),
  /// its slot i into slot i + slotOffset.
  void Append(const MeshBuilder& other, const Mat4& transform, size_t slotOffset = 0);

  /// Surface area of one slot's triangles (tests check that painted slots cover the body).
  float SlotArea(size_t slot) const;
  size_t TriangleCount() const;

  /// The finished mesh (bounds computed), with `simpler` as the version a moving group draws at a
  /// middle distance.
  MeshPtr Build(MeshPtr simpler = nullptr) const;
  Mesh& Raw() { return mesh_; }

 private:
  uint32_t AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv);
  // A convex polygon round `c` in the plane across rotation * +X, as triangles from its first corner.
  void Fan(size_t slot, const Vec3& c, const Quat& rotation, float radius, int sides, const Vec3& outward);
  Mesh mesh_;
};

/// Area of a mesh slot's triangles.
float SubmeshArea(const Mesh& mesh, size_t slot);

}  // namespace gr
