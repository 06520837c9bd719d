/*
 * Computes a mesh's bounding box and manages a renderer's materials, bumping the revision on
 * replacement so that merged meshes get rebuilt.
 */
#include "platform/mesh.hpp"

#include <algorithm>

namespace gr {

void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0.0f);
    return;
  }
  // Starting from a real vertex keeps the origin out of the box.
  boundsMin = boundsMax = vertices[0].position;
  for (auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

const std::vector<MaterialPtr>& MeshRenderer::InstanceMaterials() {
  if (!instanced_) {
    // Slots that shared one material get separate copies; null slots stay null.
    for (auto& m : materials_)
      if (m) m = std::make_shared<Material>(*m);
    instanced_ = true;
    ++revision_;
  }
  return materials_;
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
  ++revision_;
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
}

}  // namespace gr
