// Mesh geometry with one index list per material slot, and the renderer component that draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/math.hpp"

namespace gr {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct Mesh {
  std::vector<Vertex> vertices;
  /// Triangles per material slot: slot i is drawn with material i of the renderer.
  std::vector<std::vector<uint32_t>> submeshes;
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
  /// GPU handle cache owned by the renderer (0 = not uploaded).
  mutable uint32_t gpuId = 0;
  /// Bumped when the geometry changes, so the renderer re-uploads.
  uint32_t revision = 0;
  /// The same shape with fewer triangles and the same slots, which a moving group draws at a
  /// middle distance (see DrawGroup); none: this one.
  std::shared_ptr<const Mesh> simpler;
  void ComputeBounds();
};

using MeshPtr = std::shared_ptr<const Mesh>;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, std::vector<MaterialPtr> materials)
      : mesh_(std::move(mesh)), materials_(std::move(materials)) {}

  const MeshPtr& GetMesh() const { return mesh_; }
  void SetMesh(MeshPtr m) {
    mesh_ = std::move(m);
    ++revision_;
  }
  /// The material list, one per slot, as a copy the caller may change and write back.
  std::vector<MaterialPtr> GetMaterials() const { return materials_; }
  const std::vector<MaterialPtr>& Materials() const { return materials_; }
  void SetMaterials(std::vector<MaterialPtr> m) {
    materials_ = std::move(m);
    ++revision_;
  }
  /// This renderer's own copies of its materials (made once), so a change affects it alone.
  const std::vector<MaterialPtr>& InstanceMaterials();
  /// Sets the material of slot 0 (the renderer's main material).
  void SetMaterial(MaterialPtr m);
  size_t SlotCount() const { return materials_.size(); }
  /// Changes whenever the mesh or the material list is replaced (the renderer's merged meshes
  /// are rebuilt then; a material's own colour may change at any time).
  uint32_t Revision() const { return revision_; }
  bool castShadow = true;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(MeshRenderer); }

 private:
  MeshPtr mesh_;
  std::vector<MaterialPtr> materials_;
  uint32_t revision_ = 0;
  bool instanced_ = false;
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1500.0f;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(Camera); }
};

}  // namespace gr
