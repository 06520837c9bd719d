/*
 * Builds one scene with a component that throws in Update, one that throws in Start and a healthy
 * one, runs five frames, and checks that each fault stays with its own component. The builder
 * hands the component pointers out to the test, so they are of use only while that scene is
 * loaded.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

struct Thrower : Component {
  int updates = 0;
  bool throwInStart = false;
  void Start() override {
    if (throwInStart) throw std::invalid_argument("Wrong color name");
  }
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};
struct Counter : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST(SceneFaults, AThrowingComponentIsSwitchedOffAndTheRestGoesOn) {
  Engine e;
  Thrower* bad = nullptr;
  Thrower* badStart = nullptr;
  Counter* good = nullptr;
  e.RegisterScene("S", [&](Scene& s) {
    bad = s.CreateObject("Bad")->AddComponent<Thrower>();
    badStart = s.CreateObject("BadStart")->AddComponent<Thrower>();
    badStart->throwInStart = true;
    good = s.CreateObject("Good")->AddComponent<Counter>();
  });
  ASSERT_TRUE(e.LoadSceneNow("S"));
  // Cleared after the load, so the count below covers just the five frames.
  Log::Clear();
  e.RunFrames(5);
  EXPECT_EQ(bad->updates, 1);
  EXPECT_FALSE(bad->Enabled());
  EXPECT_FALSE(badStart->Enabled());
  EXPECT_EQ(badStart->updates, 0);
  EXPECT_EQ(good->updates, 5);
  int lines = 0;
  // Each matching line adds 1; a report repeated per frame would push the sum past 2.
  for (auto& l : Log::Lines()) lines += l.find("switched off") != std::string::npos;
  EXPECT_EQ(lines, 2);
}

}  // namespace
}  // namespace gr
