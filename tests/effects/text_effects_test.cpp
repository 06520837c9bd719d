/*
 * Drives two text effects with frames of chosen length and a clock that can be stopped. The
 * blinking text's opacity depends on game time alone, so it holds during a pause. The floating
 * text adds a step to its height each frame, and game time only picks the size of that step, so
 * with a stopped clock it keeps drifting at a constant rate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/blinking_text.hpp"
#include "effects/text_floating.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

TEST(BlinkingText, OpacityFollowsTheGameClockAndHoldsWhilePaused) {
  Engine engine;
  CanvasRenderer* renderer = nullptr;
  engine.RegisterScene("S", [&](Scene& s) {
    SceneObject* o = s.CreateObject("Blink");
    renderer = o->AddComponent<CanvasRenderer>();
    o->AddComponent<BlinkingText>();
  });
  engine.LoadSceneNow("S");
  // The rows build on each other, as game time grows by frame * timeScale: 0.25, then twice
  // nothing, then 0.75 more makes 1. The opacity rises evenly from 0 to 1 in one second and falls
  // back in the next.
  const struct {
    double frame;  // unscaled seconds of this frame
    float timeScale;
    float alpha;
  } steps[] = {
      {0.0, 1, 0.0f},                     // t = 0
      {0.25, 1, 0.25f},                   // t = 0.25
      {0.5, 0, 0.25f},                    // paused: holds
      {0.5, 0, 0.25f},  {0.75, 1, 1.0f},  // t = 1
      {1.0, 1, 0.0f},                     // t = 2
      {1.0, 1, 1.0f},                     // t = 3
      {1.0, 1, 0.0f},                     // t = 4
  };
  for (const auto& s : steps) {
    engine.SetTimeScale(s.timeScale);
    engine.Frame(s.frame);
    EXPECT_NEAR(renderer->GetAlpha(), s.alpha, 1e-5f) << "at game time " << engine.Time().time;
  }
}

class TextFloatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("S", [&](Scene& s) {
      // Under a moved, scaled parent: the step is in world units.
      SceneObject* parent = s.CreateObject("Canvas");
      parent->SetPosition({0, 10, 0});
      // With this scale a step of 0.1 wrongly taken in local units would show up as 0.2.
      parent->SetLocalScale({2, 2, 2});
      element = s.CreateObject("Label", parent);
      element->SetPosition({3, 1, -2});
      element->AddComponent<TextFloating>();
    });
    engine.LoadSceneNow("S");
  }
  Engine engine;
  SceneObject* element = nullptr;
};

// The expected steps run in straight lines between 0.1 and -0.1, which is why 0.05 s, halfway to
// the zero at 0.1 s, gives 0.05.
TEST_F(TextFloatingTest, StoppedClockDriftsByTheSameStepEveryFrame) {
  const struct {
    double stopAt;  // game time at which the clock stops
    float stepPerFrame;
  } cases[] = {{0.0, 0.1f}, {0.2, -0.1f}, {0.1, 0.0f}, {0.3, 0.0f}, {0.05, 0.05f}};
  for (const auto& c : cases) {
    engine.SetTimeScale(1.0f);
    // On to the next game time that is stopAt within the wave's 0.4 s period.
    const double now = engine.Time().time;
    // For example, at 0.2 with stopAt 0.1 the quotient 0.25 rounds up to 1, so the target is 0.5.
    // The 1e-9 keeps a rounding error from adding a whole period when the clock is already there.
    const double target = c.stopAt + 0.4 * std::ceil((now - c.stopAt) / 0.4 - 1e-9);
    engine.Frame(target - now);
    engine.SetTimeScale(0.0f);
    const Vec3 before = element->Position();
    engine.RunFrames(5);
    const Vec3 after = element->Position();
    EXPECT_NEAR(after.y - before.y, 5 * c.stepPerFrame, 1e-4f) << "clock stopped at " << c.stopAt;
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.z, before.z);
  }
}

TEST_F(TextFloatingTest, BobsAboutItsStartingHeightAtSixtyFramesASecond) {
  engine.RunFrames(1);
  const float start = element->Position().y;
  float low = start, high = start;
  for (int i = 0; i < 240; ++i) {  // ten periods of the wave
    engine.RunFrames(1);
    low = std::min(low, element->Position().y);
    high = std::max(high, element->Position().y);
  }
  EXPECT_NEAR(element->Position().y, start, 0.05f);
  // The step is upward for half a period, 0.2 s or 12 frames, and averages 0.05 over them, which
  // makes 0.6 from lowest to highest.
  EXPECT_NEAR(high - low, 0.6f, 0.15f);
}

}  // namespace
}  // namespace gr
