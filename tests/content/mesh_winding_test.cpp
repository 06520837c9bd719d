// The opaque pass culls the faces that look away from the camera, trusting each triangle's winding
// to say which way it faces. Every scene's meshes must therefore wind their triangles the way
// their normals point, and no object may mirror its mesh (a mirror reverses the winding on screen
// but not the meaning of the normals).
#include <gtest/gtest.h>

#include <string>

#include "content/content.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Triangles of `mesh` whose winding disagrees with their vertices' normals (degenerate ones are
// never drawn and are skipped).
size_t WoundAgainstNormals(const Mesh& mesh) {
  size_t wrong = 0;
  for (const auto& slot : mesh.submeshes)
    for (size_t i = 0; i + 2 < slot.size(); i += 3) {
      if (slot[i] >= mesh.vertices.size() || slot[i + 1] >= mesh.vertices.size() ||
          slot[i + 2] >= mesh.vertices.size())
        continue;
      const Vertex &a = mesh.vertices[slot[i]], &b = mesh.vertices[slot[i + 1]],
                   &c = mesh.vertices[slot[i + 2]];
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(face) < 1e-7f) continue;
      if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) ++wrong;
    }
  return wrong;
}

class MeshWinding : public ::testing::TestWithParam<std::string> {
 protected:
  ~MeshWinding() override {
    RaceManager::PlayerCarModel.reset();
    RaceManager::PlayerCarColor.reset();
    RaceManager::Results.reset();
    RaceManager::RaceManagerObject.Reset();
  }
  Engine engine_;
};

TEST_P(MeshWinding, TrianglesWindAsTheirNormalsPointAndNothingIsMirrored) {
  RegisterContent(engine_);
  RaceManager::PlayerCarModel = CarModel::Vaz2107;
  RaceManager::PlayerCarColor = CarColor::Red;
  ASSERT_TRUE(engine_.LoadSceneNow(GetParam()));
  engine_.RunFrames(30);  // the grid is filled, the cars are painted, the effects have started
  size_t meshes = 0;
  for (MeshRenderer* r : engine_.CurrentScene()->Listed<MeshRenderer>()) {
    if (!r->Alive() || !r->GetMesh()) continue;
    ++meshes;
    const std::string name = r->Owner().Name();
    EXPECT_EQ(WoundAgainstNormals(*r->GetMesh()), 0u) << name;
    if (const MeshPtr& simpler = r->GetMesh()->simpler) {
      EXPECT_EQ(WoundAgainstNormals(*simpler), 0u) << name << " (its simpler mesh)";
    }
    EXPECT_GT(glm::determinant(glm::mat3(r->Owner().WorldMatrix())), 0.0f) << name << " is mirrored";
  }
  EXPECT_GT(meshes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, MeshWinding,
                         ::testing::Values("SceneMainMenu", "SceneShowcase", "SceneCarLineup",
                                           "SceneRodnyeProstory", "SceneDesert", "SceneSnowHills",
                                           "SceneMountain", "SceneAmazingField", "ScenePlato", "SceneKraya",
                                           "SceneDistantTown"));

}  // namespace
}  // namespace gr
