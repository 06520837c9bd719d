// MeshCollider: triangles in the object's axes. As static scenery it is an exact triangle mesh
// (terrain, road, barriers); on a moving body it counts as the convex hull of its vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mesh.hpp"
#include "platform/physics/collider.hpp"

namespace gr {

class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  /// Every submesh of `mesh` (the vertices are copied when the collider starts).
  explicit MeshCollider(MeshPtr mesh) : mesh_(std::move(mesh)) {}
  MeshCollider(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    SetTriangles(std::move(vertices), std::move(indices));
  }

  /// Static ground that bodies move on (a road): every contact with it pushes along the upward
  /// normal of the triangle met, so that a body sliding over it never catches on the edges where
  /// its triangles meet.
  bool ground = false;

  void SetMesh(MeshPtr mesh);
  /// Triangles as three indices each into `vertices`; out-of-range triangles are dropped.
  void SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  size_t TriangleCount() const;

 protected:
  bool BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const override;

 private:
  MeshPtr mesh_;
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace gr
