// The track scene's effects as the game sets them up: the start lights follow the countdown, the
// camera shakes on a hard hit and settles back where the follow camera puts it, and the ground
// under the wheels is told apart (asphalt and kerbs, the shoulder's dust or snow).
#include <gtest/gtest.h>

#include "content/scenes/colour_materials.hpp"
#include "content/scenes/track_builder.hpp"
#include "effects/camera_shake.hpp"
#include "effects/start_lights.hpp"
#include "effects/track_effects.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

class TrackEffectsScene : public ::testing::Test {
 protected:
  void Open(const std::string& scene) {
    RegisterColourMaterials();
    RegisterTrackScenes(engine);
    ASSERT_TRUE(engine.LoadSceneNow(scene));
    engine.RunFrames(1);
  }
  ~TrackEffectsScene() override {
    RaceManager::Results.reset();
    RaceManager::RaceManagerObject.Reset();
  }
  template <class T>
  T* Find() {
    for (SceneObject* o : engine.CurrentScene()->AllObjects())
      if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  Engine engine;
};

TEST_F(TrackEffectsScene, StartLightsFollowTheCountdown) {
  Open("SceneDesert");
  StartLights* lights = Find<StartLights>();
  ASSERT_NE(lights, nullptr);
  EXPECT_FALSE(lights->Enabled()) << "headless, nothing to light";
  lights->SetEnabled(true);
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  ASSERT_NE(race, nullptr);
  // The lamps sit in the gantry's own mesh, in its slots 1 to 4.
  auto* mesh = engine.CurrentScene()->Find("StartLights")->GetComponent<MeshRenderer>();
  ASSERT_EQ(mesh->Materials()[1], lights->red[0]);
  ASSERT_EQ(mesh->Materials()[4], lights->green);
  auto redsOn = [&] {
    int n = 0;
    for (const MaterialPtr& m : lights->red) n += m->mainColor == lights->redOn ? 1 : 0;
    return n;
  };
  std::string seen;
  int expectedReds[] = {1, 2, 3};
  for (int frame = 0; frame < 60 * 8 && race->State() != "Go"; ++frame) {
    engine.RunFrames(1);
    const std::string& s = race->State();
    if (s == "3" || s == "2" || s == "1") {
      EXPECT_EQ(redsOn(), expectedReds[3 - (s[0] - '0')]) << s;
      EXPECT_EQ(lights->green->mainColor, lights->off) << s;
      if (seen.empty() || seen.back() != s[0]) seen += s;
    }
  }
  EXPECT_EQ(seen, "321");
  engine.RunFrames(2);
  EXPECT_EQ(redsOn(), 0);
  EXPECT_EQ(lights->green->mainColor, lights->greenOn);
  engine.RunFrames(60 * 5);
  EXPECT_EQ(lights->green->mainColor, lights->off) << "the green lamps go out a while after the start";
}

// Two runs of the same race, one shaken: the shake moves the camera alone, and once it is over
// the camera stands exactly where the unshaken run's does.
TEST_F(TrackEffectsScene, AShakeMovesOnlyTheCameraAndLeavesNoTrace) {
  Open("SceneRodnyeProstory");
  Engine twin;
  RegisterTrackScenes(twin);
  ASSERT_TRUE(twin.LoadSceneNow("SceneRodnyeProstory"));
  twin.RunFrames(1);
  auto shakeOf = [](Engine& e) -> CameraShake* {
    for (SceneObject* o : e.CurrentScene()->AllObjects())
      if (auto* c = o->GetComponent<CameraShake>()) return c;
    return nullptr;
  };
  CameraShake* shaken = shakeOf(engine);
  CameraShake* still = shakeOf(twin);
  ASSERT_NE(shaken, nullptr);
  ASSERT_NE(still, nullptr);
  ASSERT_NE(shaken->gameObject().GetComponent<FollowCamera>(), nullptr);
  for (CameraShake* c : {shaken, still}) c->SetEnabled(true);
  auto frames = [&](int n) {
    engine.RunFrames(n);
    twin.RunFrames(n);
  };
  frames(100);
  shaken->Shake(1.0f);
  frames(3);
  const float moved = glm::distance(shaken->gameObject().Position(), still->gameObject().Position());
  EXPECT_GT(moved, 0.01f);
  EXPECT_LT(moved, shaken->reach * 1.5f);
  frames(60);
  EXPECT_EQ(shaken->Remaining(), 0.0f);
  EXPECT_LT(glm::distance(shaken->gameObject().Position(), still->gameObject().Position()), 1e-4f);
  // The race went on the same in both, to the bit.
  auto playerOf = [](Engine& e) -> SceneObject* {
    for (SceneObject* o : e.CurrentScene()->AllObjects())
      if (auto* r = o->GetComponent<RaceManager>()) return r->Player.Get();
    return nullptr;
  };
  SceneObject *a = playerOf(engine), *b = playerOf(twin);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Position(), b->Position());
  EXPECT_EQ(a->Rotation(), b->Rotation());
}

TEST_F(TrackEffectsScene, TheGroundUnderAWheelIsTheRoadsOrTheShoulders) {
  Open("SceneSnowHills");
  TrackEffects* fx = Find<TrackEffects>();
  ASSERT_NE(fx, nullptr);
  ASSERT_TRUE(fx->groundAt);
  SceneObject* start = engine.CurrentScene()->Find("StartGantry");
  ASSERT_NE(start, nullptr);
  const Vec3 p = start->Position(), right = start->Right();
  EXPECT_EQ(fx->groundAt(p).kind, GroundUnder::Kind::Road);
  EXPECT_EQ(fx->groundAt(p + right * 6.9f).kind, GroundUnder::Kind::Road) << "the kerb";
  EXPECT_EQ(fx->groundAt(p + right * 9.0f).kind, GroundUnder::Kind::Snow) << "the snowy shoulder";
  EXPECT_EQ(fx->groundAt(p - right * 9.0f).kind, GroundUnder::Kind::Snow);
}

}  // namespace
}  // namespace gr
