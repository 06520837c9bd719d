#include "effects/fading_text.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

TEST(FadingText, HoldsThenFadesOutAndRisesOnGameTime) {
  Engine e;
  SceneObject* o = nullptr;
  e.RegisterScene("S", [&](Scene& s) {
    o = s.CreateObject("Text");
    o->AddComponent<WorldTextLabel>("3");
    o->AddComponent<FadingText>();
  });
  ASSERT_TRUE(e.LoadSceneNow("S"));
  auto* label = o->GetComponent<WorldTextLabel>();
  e.RunFrames(20);  // a third of a second: fully shown
  EXPECT_FLOAT_EQ(label->color.w, 1.0f);
  EXPECT_GT(o->Position().y, 0.2f);
  e.SetTimeScale(0.0f);  // paused: no fading, no rising
  const float y = o->Position().y;
  e.RunFrames(120);
  EXPECT_FLOAT_EQ(label->color.w, 1.0f);
  EXPECT_FLOAT_EQ(o->Position().y, y);
  e.SetTimeScale(1.0f);
  e.RunFrames(60);  // past the hold and the fade
  EXPECT_FLOAT_EQ(label->color.w, 0.0f);
}

}  // namespace
}  // namespace gr
