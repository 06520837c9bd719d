// Scene loading: what ends, what survives, and loads asked for at awkward moments.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "probe.hpp"

namespace gr {
namespace {

using test::Journal;
using test::Probe;

// Process-wide state of the kind the game keeps in static fields.
struct Persisting {
  // Belongs to no scene or engine, so a load cannot reset it. It also keeps its value for later
  // tests in the same process.
  static inline int value = 0;
};

// Two scenes whose probes write to one shared journal. "First" has a root, a child and a probe
// disabled before any frame, so the tests can tell objects that ran from one that was never
// started. The builders run anew on each load, so the same labels can appear again in the journal.
class SceneLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("First", [this](Scene& s) {
      auto* root = s.CreateObject("Root");
      root->AddComponent<Probe>(journal, "first-root");
      s.CreateObject("Child", root)->AddComponent<Probe>(journal, "first-child");
      auto* pending = s.CreateObject("Pending")->AddComponent<Probe>(journal, "first-pending");
      pending->SetEnabled(false);
    });
    engine.RegisterScene(
        "Second", [this](Scene& s) { s.CreateObject("Other")->AddComponent<Probe>(journal, "second"); });
  }
  // Counts exact matches of a whole "label:Event" line, not of a part of it.
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(journal.begin(), journal.end(), line));
  }
  Journal journal;  // before the engine: the scene's OnDestroy calls write to it as the engine goes
  Engine engine;
};

TEST_F(SceneLoading, LoadDuringAFrameHappensAtItsEndEndingEveryOldObjectWhileStaticStateSurvives) {
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  engine.RunFrames(1);
  Ref<SceneObject> oldRoot(engine.CurrentScene()->Find("Root"));
  Persisting::value = 42;
  auto* root = engine.CurrentScene()->Find("Root");
  // The hook is set after the first frame, so the request comes from the middle of the next
  // frame's Update, with other objects still to be updated.
  root->GetComponent<Probe>()->onUpdate = [](Probe& self) { self.GetEngine().LoadScene("Second"); };
  // Drops what the load and the first frame wrote, so the journal compared below holds one frame
  // and the end of the scene.
  journal.clear();
  engine.Frame(1.0 / 60);
  // The frame that asked runs to its end in the old scene; then every old object ends, started or not.
  EXPECT_EQ(journal, (Journal{"first-root:Update", "first-child:Update", "first-root:LateUpdate",
                              "first-child:LateUpdate", "first-root:OnGui", "first-child:OnGui",
                              "first-root:OnDestroy", "first-child:OnDestroy", "first-pending:OnDestroy"}));
  EXPECT_EQ(engine.CurrentScene()->Name(), "Second");
  EXPECT_FALSE(oldRoot) << "handles into the old scene go absent";
  EXPECT_EQ(Persisting::value, 42);
  engine.RunFrames(1);
  EXPECT_EQ(Count("second:Start"), 1);
}

TEST_F(SceneLoading, UnknownSceneIsAClearErrorAndTheCurrentSceneStays) {
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  Scene* before = engine.CurrentScene();
  // Cleared so that the last log line read below must come from the refused loads.
  Log::Clear();
  EXPECT_FALSE(engine.LoadScene("Nowhere"));
  EXPECT_FALSE(engine.LoadSceneNow("Nowhere"));
  EXPECT_EQ(engine.CurrentScene(), before);
  // A refused name is not kept as pending. The frame run further down confirms that nothing is
  // loaded late either.
  EXPECT_FALSE(engine.PendingScene());
  ASSERT_FALSE(Log::Lines().empty());
  EXPECT_NE(Log::Lines().back().find("\"Nowhere\""), std::string::npos) << Log::Lines().back();
  engine.RunFrames(1);
  EXPECT_EQ(engine.CurrentScene(), before);
  EXPECT_EQ(Count("first-root:OnDestroy"), 0);
}

TEST_F(SceneLoading, LoadSceneNowInsideAFrameWaitsForTheFrameEnd) {
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  engine.RunFrames(1);
  engine.CurrentScene()->Find("Root")->GetComponent<Probe>()->onUpdate = [](Probe& self) {
    self.GetEngine().LoadSceneNow("Second");  // freeing the scene here would pull it from under the loop
  };
  engine.Frame(1.0 / 60);
  EXPECT_EQ(engine.CurrentScene()->Name(), "Second");
  // One LateUpdate from the first frame and one from the frame that asked: the child still got its
  // turn after the root had called for the load.
  EXPECT_EQ(Count("first-child:LateUpdate"), 2);
}

TEST_F(SceneLoading, LoadAskedForWhileASceneEndsIsDroppedAndOneFromABuilderWaitsAFrame) {
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  // This runs when the load of "Hop" ends "First", so the request comes in the middle of another
  // load.
  engine.CurrentScene()->Find("Root")->GetComponent<Probe>()->onDestroy = [](Probe& self) {
    self.GetEngine().LoadScene("First");
  };
  bool chained = false;
  engine.RegisterScene("Hop", [&](Scene& s) {
    chained = true;
    s.GetEngine().LoadScene("Second");
  });
  ASSERT_TRUE(engine.LoadSceneNow("Hop"));
  EXPECT_TRUE(chained);
  EXPECT_EQ(engine.CurrentScene()->Name(), "Hop");
  // Two requests were made during the load of "Hop": "First" from the OnDestroy and "Second" from
  // the builder. Only the builder's is left, and it waits for the end of the next frame.
  EXPECT_EQ(engine.PendingScene(), std::optional<std::string>("Second"));
  engine.RunFrames(1);
  EXPECT_EQ(engine.CurrentScene()->Name(), "Second");
  // One more frame shows that the dropped request for "First" does not turn up later.
  engine.RunFrames(1);
  EXPECT_EQ(engine.CurrentScene()->Name(), "Second");
}

TEST_F(SceneLoading, EngineTeardownEndsTheSceneEvenWhenAnOnDestroyAsksForAnotherScene) {
  {
    // The inner scope makes the engine's destructor run before the journal is read. The journal
    // belongs to the fixture, so it is still there for the OnDestroy that writes to it.
    Engine local;
    local.RegisterScene("A", [&](Scene& s) {
      auto* p = s.CreateObject("A")->AddComponent<Probe>(journal, "a");
      p->onDestroy = [](Probe& self) { self.GetEngine().LoadScene("A"); };
    });
    ASSERT_TRUE(local.LoadSceneNow("A"));
    local.RunFrames(1);
  }
  EXPECT_EQ(Count("a:OnDestroy"), 1);
  // A second Start or OnDestroy would mean that the scene asked for during teardown had been built
  // and run.
  EXPECT_EQ(Count("a:Start"), 1);
}

TEST_F(SceneLoading, ObjectMadeByAnOnDestroyWhileTheSceneEndsNeverStarts) {
  engine.RegisterScene("Maker", [&](Scene& s) {
    auto* p = s.CreateObject("A")->AddComponent<Probe>(journal, "a");
    // The new object goes into the scene that is already ending, not into the one that follows it.
    p->onDestroy = [&](Probe& self) {
      self.GetScene().CreateObject("Late")->AddComponent<Probe>(journal, "late");
    };
  });
  ASSERT_TRUE(engine.LoadSceneNow("Maker"));
  engine.RunFrames(1);
  // Called outside a frame, so "Maker" ends here at once; the two frames after it would give
  // "Late" its chance to start.
  ASSERT_TRUE(engine.LoadSceneNow("Second"));
  engine.RunFrames(2);
  EXPECT_EQ(Count("late:Start"), 0);
  EXPECT_EQ(Count("a:OnDestroy"), 1);
}

}  // namespace
}  // namespace gr
