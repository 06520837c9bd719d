// TrackEffects: brake lamps that follow each car's own brakes, marks and smoke where a wheel
// slides on the road, dust off loose ground; and nothing at all headless.
#include "effects/track_effects.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/ground_marks.hpp"
#include "platform/mesh.hpp"
#include "platform/particle_system.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {
namespace {

// Two cars, 10 m apart on a flat square, with one effects object that serves both. SetUp leaves
// them settled and the effects running, so each test only sets speeds, pedals or the ground and
// then runs frames.
class TrackEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("Effects", [](Scene&) {});
    ASSERT_TRUE(engine.LoadSceneNow("Effects"));
    Scene& s = *engine.CurrentScene();
    const float h = 500.0f;
    // The corners are listed so that both triangles face up, towards the cars.
    s.CreateObject("Ground")->AddComponent<MeshCollider>(
        std::vector<Vec3>{{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
        std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
    SceneObject* fx = s.CreateObject("Effects");
    smoke = s.CreateObject("Smoke", fx)->AddComponent<ParticleSystem>();
    dust = s.CreateObject("Dust", fx)->AddComponent<ParticleSystem>();
    marks = s.CreateObject("Marks", fx)->AddComponent<GroundMarks>();
    effects = fx->AddComponent<TrackEffects>();
    effects->smoke = smoke;
    effects->dust = dust;
    effects->marks = marks;
    // Reads the fixture's `ground` at every call, whatever the position, so a test can change the
    // ground after SetUp.
    effects->groundAt = [this](const Vec3&) { return ground; };
    // Both cars are given this one material object. Lamps coloured in place would therefore light
    // up on both cars at once, which the lamp test would catch.
    tailLamp = MakeMaterial("CarTailLight", {0.7f, 0.05f, 0.04f, 1});
    tailLamp->emissive = true;
    a = AddCar("A", {0, 0, 0});
    b = AddCar("B", {10, 0, 0});
    // This frame has to come before SetEnabled(true), because it is during it that the effects
    // switch themselves off.
    engine.RunFrames(1);
    // The tests run headless, where the effects switch themselves off: on again, as in a window.
    ASSERT_FALSE(effects->Enabled());
    effects->SetEnabled(true);
    engine.RunFrames(30);  // settled on the springs, the cars found
  }

  // `at` is the point on the ground; the body starts 0.6 above it and drops onto its springs. The
  // lamp must stay the second material of the child "Rear", since Lamp() looks it up there.
  SceneObject* AddCar(const std::string& name, const Vec3& at) {
    SceneObject* car = engine.CurrentScene()->CreateObject(name);
    car->SetPosition(at + Vec3(0, 0.6f, 0));
    car->AddComponent<RigidBody>();
    car->AddComponent<VehicleDrive>(VehicleTuning{});
    SceneObject* rear = engine.CurrentScene()->CreateObject("Rear", car);
    rear->AddComponent<MeshRenderer>(nullptr,
                                     std::vector<MaterialPtr>{MakeMaterial("Paint", {1, 1, 1, 1}), tailLamp});
    return car;
  }
  // Looks the material up afresh at each call, because the effects replace the one AddCar put in.
  static const MaterialPtr& Lamp(SceneObject* car) {
    return car->FindChild("Rear")->GetComponent<MeshRenderer>()->Materials()[1];
  }

  Engine engine;
  ParticleSystem *smoke = nullptr, *dust = nullptr;
  GroundMarks* marks = nullptr;
  TrackEffects* effects = nullptr;
  // Left as constructed it acts as road, which the slide test relies on.
  GroundUnder ground;
  MaterialPtr tailLamp;
  SceneObject *a = nullptr, *b = nullptr;
};

TEST_F(TrackEffectsTest, EachCarsBrakeLampsFollowItsOwnBrakes) {
  ASSERT_NE(Lamp(a), tailLamp) << "every car lights a lamp material of its own";
  ASSERT_NE(Lamp(a), Lamp(b));
  EXPECT_EQ(Lamp(a)->name, "CarTailLight");
  EXPECT_TRUE(Lamp(a)->emissive);
  // Fast enough that car A is still rolling forward after the five braked frames (a twelfth of a
  // second). Once stopped, the same pedal would mean reverse and the lamp would be dark.
  a->GetComponent<RigidBody>()->SetVelocity({0, 0, 12});
  b->GetComponent<RigidBody>()->SetVelocity({0, 0, 12});
  for (int i = 0; i < 5; ++i) {
    // Car A gets only the brake and car B only the throttle, so a lamp that followed the wrong car
    // would fail one of the two checks below.
    a->GetComponent<VehicleDrive>()->Move(0, 0, -1, 0);
    b->GetComponent<VehicleDrive>()->Move(0, 1, 0, 0);
    engine.RunFrames(1);
  }
  EXPECT_EQ(Lamp(a)->mainColor, effects->lampOn);
  EXPECT_EQ(Lamp(b)->mainColor, effects->lampOff);
  // Off the brake, or reversing on it once stopped: dark.
  a->GetComponent<VehicleDrive>()->Move(0, 1, 0, 0);
  engine.RunFrames(1);
  EXPECT_EQ(Lamp(a)->mainColor, effects->lampOff);
  EXPECT_EQ(tailLamp->mainColor, Color(0.7f, 0.05f, 0.04f, 1)) << "the shared material stays as it was";
}

TEST_F(TrackEffectsTest, ASlideOnTheRoadMarksAndSmokes) {
  // Thrown sideways: every tyre slides.
  a->GetComponent<RigidBody>()->SetVelocity({14, 0, 2});
  engine.RunFrames(20);
  EXPECT_GT(marks->Quads().size(), 4u);
  EXPECT_GT(smoke->Particles().size(), 0u);
  EXPECT_EQ(dust->Particles().size(), 0u);
  // Marks lie on the ground, under the wheels' path.
  for (const auto& q : marks->Quads()) EXPECT_NEAR(q.corners[0].y, 0.0f, 0.15f);
}

// Starts with the same sideways throw as the road test, so the missing marks come from the kind of
// ground and not from a gentler slide.
TEST_F(TrackEffectsTest, LooseGroundThrowsDustAndKeepsNoMarks) {
  ground.kind = GroundUnder::Kind::Loose;
  a->GetComponent<RigidBody>()->SetVelocity({14, 0, 2});
  for (int i = 0; i < 40; ++i) {
    a->GetComponent<VehicleDrive>()->Move(0, 1, 0, 0);
    engine.RunFrames(1);
  }
  EXPECT_EQ(marks->Quads().size(), 0u);
  EXPECT_GT(dust->Particles().size(), 0u);
  // The dust takes its colour from the ground under the car.
  EXPECT_EQ(dust->Particles()[0].color.x, ground.dust.x);
}

// The counterpart to the slide tests: speed alone, along the car's own axis, must not count as
// sliding.
TEST_F(TrackEffectsTest, CarsRollingStraightLeaveNothing) {
  a->GetComponent<RigidBody>()->SetVelocity({0, 0, 10});
  engine.RunFrames(30);
  EXPECT_EQ(marks->Quads().size(), 0u);
  EXPECT_EQ(smoke->Particles().size(), 0u);
}

}  // namespace
}  // namespace gr
