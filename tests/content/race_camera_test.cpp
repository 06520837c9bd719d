// The race's follow camera on a real track: a car right behind the player's, even the tall UAZ
// all but touching its bumper, hides none of the player's car from the camera, and the player's
// car stands above the speed dial at every screen shape from 4:3 to 21:9.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/content.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/view_math.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Whether the segment from `a` to `b` crosses a triangle of a mesh drawn under `root`.
bool SegmentMeetsMeshes(SceneObject& root, const Vec3& a, const Vec3& b) {
  std::vector<MeshRenderer*> renderers;
  root.GetComponentsInChildren<MeshRenderer>(renderers);
  const Vec3 d = b - a;
  for (const MeshRenderer* r : renderers) {
    const Mesh* mesh = r->GetMesh().get();
    if (!mesh) continue;
    const Mat4 m = r->Owner().WorldMatrix();
    for (const auto& sub : mesh->submeshes)
      for (size_t k = 0; k + 2 < sub.size(); k += 3) {
        const Vec3 p0 = Vec3(m * glm::vec4(mesh->vertices[sub[k]].position, 1.0f));
        const Vec3 e1 = Vec3(m * glm::vec4(mesh->vertices[sub[k + 1]].position, 1.0f)) - p0;
        const Vec3 e2 = Vec3(m * glm::vec4(mesh->vertices[sub[k + 2]].position, 1.0f)) - p0;
        // Moller-Trumbore, both faces.
        const Vec3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        if (std::fabs(det) < 1e-9f) continue;
        const Vec3 t = a - p0;
        const float u = glm::dot(t, p) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const Vec3 q = glm::cross(t, e1);
        const float v = glm::dot(d, q) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float along = glm::dot(e2, q) / det;
        if (along > 0.0f && along < 1.0f) return true;
      }
  }
  return false;
}

TEST(RaceCamera, ACarRightBehindHidesNoneOfThePlayersCar) {
  EngineOptions options;
  options.settingsPath = ":memory:";
  Engine engine(options);
  RegisterContent(engine);
  RaceRequest request;
  request.scene = "SceneDesert";
  request.racers = 1;
  request.car = CarModel::Vaz2108;  // the lowest
  ApplyRaceSettings(request);
  ASSERT_TRUE(engine.LoadSceneNow("SceneDesert"));
  RaceManager* race = FindRaceManager(*engine.CurrentScene());
  ASSERT_NE(race, nullptr);
  // Into the countdown, where the grid is held still.
  engine.RunFrames(2);
  while (race->State() == "start" || race->State() == "3") engine.RunFrames(1);
  SceneObject* player = race->Player.Get();
  ASSERT_NE(player, nullptr);
  const VehicleTuning& tuning = player->GetComponent<VehicleDrive>()->tuning;

  // The tallest car, half a metre behind the player's rear bumper, held still as well.
  const float uazHalfLength = 2.0f;
  SceneObject* uaz = engine.CurrentScene()->Instantiate(
      race->CarTemplates[4],
      player->Position() - player->Forward() * (tuning.halfExtents.z + 0.5f + uazHalfLength),
      player->Rotation());
  ASSERT_NE(uaz, nullptr);
  engine.RunFrames(1);
  uaz->GetComponent<RigidBody>()->SetKinematic(true);
  engine.RunFrames(2);

  SceneObject* rig = race->CarCameraRig.Get();
  ASSERT_NE(rig, nullptr);
  const Vec3 eye = rig->Position();
  // The top of the player's body at its tail, across its width: the line of sight from the camera
  // passes over every triangle the tailgater is drawn with.
  const Vec3 box = tuning.ChassisCenter();
  for (float across : {-0.6f, 0.0f, 0.6f}) {
    const Vec3 tail = player->TransformPoint(
        {across * tuning.halfExtents.x, box.y + tuning.halfExtents.y - 0.05f, -tuning.halfExtents.z + 0.1f});
    EXPECT_FALSE(SegmentMeetsMeshes(*uaz, eye, tail))
        << "the UAZ hides the tail at " << across << " m across";
  }

  // On the screen, the player's whole car stands above the speed dial.
  const Camera* camera = rig->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  const UiRect* dial = race->SpeedText->GetComponent<UiRect>();
  ASSERT_NE(dial, nullptr);
  const float dialTop = 1.0f - (dial->size.y - dial->offset.y) / 720.0f;  // of the screen's height
  for (float aspect : {4.0f / 3.0f, 16.0f / 9.0f, 21.0f / 9.0f}) {
    const Mat4 viewProj = ProjectionMatrix(camera->fieldOfView, aspect, camera->nearPlane, camera->farPlane) *
                          ViewMatrix(rig->Position(), rig->Rotation());
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) {
        const Vec3 corner =
            player->TransformPoint({x * tuning.halfExtents.x, 0.0f, z * tuning.halfExtents.z});
        Vec2 at;
        ASSERT_TRUE(ProjectToScreen(viewProj, corner, 1000.0f * aspect, 1000.0f, at));
        EXPECT_LT(at.y / 1000.0f, dialTop) << "a corner of the car is behind the dial at aspect " << aspect;
        EXPECT_GT(at.y / 1000.0f, 0.3f) << "the car is too high on the screen";
      }
  }
}

}  // namespace
}  // namespace gr
