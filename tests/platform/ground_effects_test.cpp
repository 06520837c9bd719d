// Particles and ground marks: what the track effects hand the renderer.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/ground_marks.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

ParticleSystem::Particle Puff(float life, Vec3 velocity = Vec3(0.0f)) {
  ParticleSystem::Particle p;
  p.life = life;
  p.velocity = velocity;
  p.size = 0.2f;
  p.growth = 1.0f;
  return p;
}

TEST(Particles, AgeMoveGrowAndGoAtTheEndOfTheirLife) {
  ParticleSystem ps;
  ps.drag = 0.0f;
  ps.lift = 0.0f;
  ps.Emit(Puff(1.0f, {2, 0, 0}));
  ps.Emit(Puff(3.0f));
  ps.Advance(0.5f);
  ASSERT_EQ(ps.Particles().size(), 2u);
  EXPECT_NEAR(ps.Particles()[0].position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(ps.Particles()[0].size, 0.7f, 1e-5f);
  ps.Advance(0.6f);
  ASSERT_EQ(ps.Particles().size(), 1u);
  EXPECT_FLOAT_EQ(ps.Particles()[0].life, 3.0f);
  // A paused frame changes nothing.
  const float age = ps.Particles()[0].age;
  ps.Advance(0.0f);
  EXPECT_EQ(ps.Particles()[0].age, age);
}

TEST(Particles, SmokeRisesSprayFallsAndDragSlowsBoth) {
  ParticleSystem smoke, spray;
  smoke.lift = 2.0f;
  spray.lift = -9.0f;
  for (ParticleSystem* ps : {&smoke, &spray}) {
    ps->drag = 2.0f;
    ps->Emit(Puff(5.0f, {4, 0, 0}));
    for (int i = 0; i < 60; ++i) ps->Advance(1.0f / 60.0f);
  }
  EXPECT_GT(smoke.Particles()[0].position.y, 0.2f);
  EXPECT_LT(spray.Particles()[0].position.y, -1.0f);
  // exp(-2) of the speed is left after a second.
  EXPECT_NEAR(smoke.Particles()[0].velocity.x, 4.0f * std::exp(-2.0f), 0.05f);
}

TEST(Particles, AFullSystemReplacesItsOldest) {
  ParticleSystem ps;
  ps.capacity = 4;
  for (int i = 0; i < 6; ++i) ps.Emit(Puff(10.0f + static_cast<float>(i)));
  ASSERT_EQ(ps.Particles().size(), 4u);
  std::vector<float> lives;
  for (const auto& p : ps.Particles()) lives.push_back(p.life);
  // The first two went; the four newest stay.
  EXPECT_EQ(std::count(lives.begin(), lives.end(), 10.0f), 0);
  EXPECT_EQ(std::count(lives.begin(), lives.end(), 11.0f), 0);
  EXPECT_EQ(std::count(lives.begin(), lives.end(), 15.0f), 1);
}

class Marks : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("Marks", [](Scene&) {});
    ASSERT_TRUE(engine.LoadSceneNow("Marks"));
    marks = engine.CurrentScene()->CreateObject("TyreMarks")->AddComponent<GroundMarks>();
    engine.RunFrames(1);
  }
  // Drives trail `t` from z0 to z1 along +Z in steps of 0.1 m.
  void Drive(uint32_t t, float z0, float z1, float x = 0.0f) {
    for (float z = z0; z <= z1 + 1e-4f; z += 0.1f) marks->Extend(t, {x, 0, z}, {1, 0, 0}, 0.1f, 1.0f);
  }
  Engine engine;
  GroundMarks* marks = nullptr;
};

TEST_F(Marks, TrailsGrowInPiecesThatJoinUp) {
  marks->step = 0.35f;
  Drive(0, 0.0f, 3.5f);
  const auto& q = marks->Quads();
  ASSERT_GE(q.size(), 8u);
  ASSERT_LE(q.size(), 10u);
  for (size_t i = 1; i < q.size(); ++i) {
    EXPECT_EQ(q[i].corners[0], q[i - 1].corners[2]) << i;
    EXPECT_EQ(q[i].corners[1], q[i - 1].corners[3]) << i;
  }
  EXPECT_NEAR(q[0].corners[1].x - q[0].corners[0].x, 0.2f, 1e-5f);
}

TEST_F(Marks, ABreakOrAJumpStartsAFreshMark) {
  Drive(1, 0.0f, 2.0f);
  const size_t before = marks->Quads().size();
  marks->Break(1);
  Drive(1, 5.0f, 5.3f);  // shorter than a step after the break: nothing yet
  EXPECT_EQ(marks->Quads().size(), before);
  for (const auto& q : marks->Quads()) EXPECT_LT(q.corners[2].z, 4.0f) << "a mark across the gap";
  // A car put back on the road far away leaves no streak either.
  marks->Extend(1, {0, 0, 60}, {1, 0, 0}, 0.1f, 1.0f);
  marks->Extend(1, {0, 0, 60.5f}, {1, 0, 0}, 0.1f, 1.0f);
  for (const auto& q : marks->Quads()) EXPECT_GT(q.corners[2].z - q.corners[0].z, 0.0f);
  for (const auto& q : marks->Quads()) EXPECT_LT(q.corners[2].z - q.corners[0].z, 3.0f);
}

TEST_F(Marks, TheOldestGiveWayAndOldMarksFade) {
  marks->capacity = 5;
  marks->lifetime = 4.0f;
  Drive(2, 0.0f, 10.0f);
  EXPECT_EQ(marks->Quads().size(), 5u);
  const GroundMarks::Quad q = marks->Quads()[0];
  EXPECT_FLOAT_EQ(marks->Fade(q), 1.0f);
  engine.RunFrames(60 * 2);  // half the life: still whole
  EXPECT_FLOAT_EQ(marks->Fade(q), 1.0f);
  engine.RunFrames(60 * 3 / 2);  // 3.5 s of 4: half faded
  EXPECT_NEAR(marks->Fade(q), 0.5f, 0.05f);
  engine.RunFrames(60);
  EXPECT_FLOAT_EQ(marks->Fade(q), 0.0f);
}

}  // namespace
}  // namespace gr
