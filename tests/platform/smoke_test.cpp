/*
 * Registers a scene whose builder hands its counting component out through a captured pointer,
 * loads it, then checks for one start and three updates over three frames.
 */
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {
struct Counter : Component {
  int starts = 0, updates = 0;
  void Start() override { ++starts; }
  void Update() override { ++updates; }
};
}  // namespace

TEST(Smoke, StartBeforeUpdate) {
  Engine e;
  Counter* c = nullptr;
  e.RegisterScene("S", [&](Scene& s) { c = s.CreateObject("A")->AddComponent<Counter>(); });
  ASSERT_TRUE(e.LoadSceneNow("S"));
  e.RunFrames(3);
  EXPECT_EQ(c->starts, 1);
  EXPECT_EQ(c->updates, 3);
}
}  // namespace gr
