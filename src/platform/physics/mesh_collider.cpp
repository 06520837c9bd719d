/*
 * Turns triangles from a shared mesh or from its own lists into a Bullet shape; setting one source
 * clears the other, and a non-null mesh_ decides which is read. Building checks the indices,
 * scales the vertices, then makes a hull for a moving body or an exact mesh for scenery. Scenery
 * already placed keeps its old shape until Refresh.
 */
#include "platform/physics/mesh_collider.hpp"

#include <fmt/format.h>

#include "platform/log.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/scene_object.hpp"

namespace gr {

void MeshCollider::SetMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  vertices_.clear();
  indices_.clear();
}

void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  mesh_.reset();
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
}

size_t MeshCollider::TriangleCount() const {
  if (!mesh_) return indices_.size() / 3;
  size_t n = 0;
  for (const auto& sub : mesh_->submeshes) n += sub.size() / 3;
  return n;
}

bool MeshCollider::BuildShape(ColliderShape& out, const Vec3& scale, bool dynamic) const {
  // Gather the triangles, scaled, dropping any that point past the vertices.
  const size_t vertexCount = mesh_ ? mesh_->vertices.size() : vertices_.size();
  auto vertexAt = [&](size_t i) { return (mesh_ ? mesh_->vertices[i].position : vertices_[i]) * scale; };
  size_t dropped = 0;
  auto addList = [&](const std::vector<uint32_t>& list) {
    // A leftover of one or two indices is ignored: 7 indices give two triangles.
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      if (list[t] >= vertexCount || list[t + 1] >= vertexCount || list[t + 2] >= vertexCount) {
        ++dropped;
        continue;
      }
      for (int k = 0; k < 3; ++k) out.indices.push_back(static_cast<int>(list[t + k]));
    }
  };
  if (mesh_)
    for (const auto& sub : mesh_->submeshes) addList(sub);
  else
    addList(indices_);
  if (dropped > 0)
    Log::Warn(fmt::format("MeshCollider on '{}': {} triangles point past the {} vertices and are left out",
                          Owner().Name(), dropped, vertexCount));
  if (out.indices.empty()) return false;

  out.vertices.reserve(vertexCount * 3);
  // Vertices that no triangle uses are copied too, so the indices stay valid without renumbering.
  for (size_t i = 0; i < vertexCount; ++i) {
    const Vec3 v = vertexAt(i);
    out.vertices.insert(out.vertices.end(), {v.x, v.y, v.z});
  }
  if (dynamic) {
    // A moving triangle mesh is not supported by Bullet's fast path: use the hull of the vertices.
    auto hull = std::make_unique<btConvexHullShape>(out.vertices.data(), static_cast<int>(vertexCount),
                                                    static_cast<int>(3 * sizeof(btScalar)));
    hull->optimizeConvexHull();
    out.shape = std::move(hull);
    return true;
  }
  // This array keeps bare pointers into out's vectors, so both must be complete by now: growing
  // them later could move their storage.
  out.triangles = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(out.indices.size() / 3), out.indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertexCount), out.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.triangles.get(), true, true);
  // Only the exact mesh carries the flag, which AddStatic uses to mark the object for contact
  // correction.
  out.ground = ground;
  return true;
}

}  // namespace gr
