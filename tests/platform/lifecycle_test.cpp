// Component lifecycle: when Start, Update and OnDestroy come, for objects and components made,
// switched on, removed and delayed during frames.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "probe.hpp"

namespace gr {
namespace {

using test::Journal;
using test::Probe;

// One scene "S" whose builder the test supplies.
class Lifecycle : public ::testing::Test {
 protected:
  // The builder has run by the time this returns, so a test may use the pointers it filled in. A
  // failed ASSERT_TRUE leaves only this helper, not the test that called it. Builders and probe
  // hooks capture the test's locals by reference, while the engine lives on until the fixture
  // goes, so nothing that runs at teardown may touch those locals.
  void Load(std::function<void(Scene&)> build) {
    engine.RegisterScene("S", std::move(build));
    ASSERT_TRUE(engine.LoadSceneNow("S"));
  }
  Scene& scene() { return *engine.CurrentScene(); }
  Journal journal;  // before the engine: the scene's OnDestroy calls write to it as the engine goes
  Engine engine;
};

TEST_F(Lifecycle, StartComesOnceBeforeTheFirstUpdateThenUpdateLateUpdateAndGuiEveryFrame) {
  Probe* p = nullptr;
  Load([&](Scene& s) { p = s.CreateObject("A")->AddComponent<Probe>(journal, "a"); });
  EXPECT_TRUE(journal.empty()) << "nothing runs before the first frame";
  engine.RunFrames(2);
  // Seven entries: four from the first frame, with Start, and three from the second, without it.
  EXPECT_EQ(journal, (Journal{"a:Start", "a:Update", "a:LateUpdate", "a:OnGui", "a:Update", "a:LateUpdate",
                              "a:OnGui"}));
  EXPECT_TRUE(p->Started());
}

TEST_F(Lifecycle, ObjectMadeDuringAFrameStartsAtTheNextUpdatePassSoItCanBeRenamedFirst) {
  struct NameAtStart : Component {
    std::string* seen;
    explicit NameAtStart(std::string* s) : seen(s) {}
    void Start() override { *seen = Owner().Name(); }
  };
  std::string seen;
  SceneObject* made = nullptr;
  Load([&](Scene& s) {
    auto* spawner = s.CreateObject("Spawner")->AddComponent<Probe>(journal, "spawner");
    spawner->onUpdate = [&](Probe& self) {
      // One car only: otherwise the second frame would make another and overwrite the pointer.
      if (made) return;
      made = self.GetScene().CreateObject("Car");
      made->AddComponent<NameAtStart>(&seen);
      // The component is already attached here, so a Start called from AddComponent would have
      // recorded "Car" instead of "Car 2".
      made->SetName("Car 2");  // the caller renames the fresh copy before its components start
    };
  });
  engine.RunFrames(1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(seen, "") << "must not start in the frame it was made";
  engine.RunFrames(1);
  EXPECT_EQ(seen, "Car 2");
}

TEST_F(Lifecycle, ComponentAddedInStartOrUpdateStartsNextFrameBeforeItsFirstUpdate) {
  Probe* late = nullptr;
  Load([&](Scene& s) {
    auto* host = s.CreateObject("A")->AddComponent<Probe>(journal, "host");
    host->onUpdate = [&](Probe& self) {
      if (!late) late = self.Owner().AddComponent<Probe>(journal, "late");
    };
  });
  engine.RunFrames(1);
  EXPECT_EQ(late->Count("Start"), 0);
  EXPECT_EQ(late->Count("Update"), 0);
  // Drops the first frame's lines, so that the comparison below covers the second frame alone.
  // Probe::Count reads this same journal, so its counts begin again from here too.
  journal.clear();
  engine.RunFrames(1);
  // Starts come in a pass of their own ahead of the updates, which is why late:Start precedes
  // host:Update. Each later pass takes the components in the order they were added.
  EXPECT_EQ(journal, (Journal{"late:Start", "host:Update", "late:Update", "host:LateUpdate",
                              "late:LateUpdate", "host:OnGui", "late:OnGui"}));
}

TEST_F(Lifecycle, DisabledComponentOrInactiveObjectStartsWhenFirstSwitchedOn) {
  Probe* disabled = nullptr;
  Probe* underInactive = nullptr;
  SceneObject* parent = nullptr;
  Load([&](Scene& s) {
    disabled = s.CreateObject("A")->AddComponent<Probe>(journal, "disabled");
    disabled->SetEnabled(false);
    parent = s.CreateObject("P");
    parent->SetActive(false);
    // The child itself is never switched off; only its parent's state holds back its Start.
    underInactive = s.CreateObject("C", parent)->AddComponent<Probe>(journal, "child");
  });
  engine.RunFrames(3);
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(disabled->Started());

  disabled->SetEnabled(true);
  parent->SetActive(true);
  engine.RunFrames(1);
  // The journal is not cleared in this test, so these counts run from its beginning: Update stands
  // at 1 here, stays there through two disabled frames, and reaches 2 after one more enabled
  // frame.
  EXPECT_EQ(disabled->Count("Start"), 1);
  EXPECT_EQ(underInactive->Count("Start"), 1);
  EXPECT_EQ(disabled->Count("Update"), 1);

  // Switched off after starting: no calls, and no second Start when back on.
  disabled->SetEnabled(false);
  engine.RunFrames(2);
  EXPECT_EQ(disabled->Count("Update"), 1);
  disabled->SetEnabled(true);
  engine.RunFrames(1);
  EXPECT_EQ(disabled->Count("Start"), 1);
  EXPECT_EQ(disabled->Count("Update"), 2);
}

TEST_F(Lifecycle, RemovedComponentGetsOnDestroyThenNoCallsAndIsFreedAtFrameEnd) {
  Probe* victim = nullptr;
  SceneObject* a = nullptr;
  Load([&](Scene& s) {
    a = s.CreateObject("A");
    // Added before the victim, so its Update comes first and the victim has no Update in the frame
    // that removes it.
    auto* remover = a->AddComponent<Probe>(journal, "remover");
    victim = a->AddComponent<Probe>(journal, "victim");
    remover->onUpdate = [&](Probe& self) {
      // The frame check makes the removal happen once; the victim is freed at the end of that
      // frame, and its pointer must not be used again.
      if (self.GetEngine().Time().frameCount == 2) self.Owner().RemoveComponent(victim);
    };
  });
  engine.RunFrames(1);
  Ref<Probe> handle(victim);
  // A weak pointer does not keep the component alive, so it shows when the memory goes, while the
  // Ref shows when the component counts as removed.
  std::weak_ptr<Object> memory = victim->weak_from_this();
  journal.clear();
  engine.Frame(1.0 / 60);
  // Removed during the update pass: OnDestroy at once, no later call of this frame or after.
  EXPECT_EQ(journal, (Journal{"remover:Update", "victim:OnDestroy", "remover:LateUpdate", "remover:OnGui"}));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(memory.expired()) << "freed at the end of the frame that removed it";
  engine.RunFrames(2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "victim:Update"), 0);
  EXPECT_EQ(a->AllComponents().size(), 1u);
}

TEST_F(Lifecycle, ComponentRemovedBeforeItStartedNeverStarts) {
  Load([&](Scene& s) {
    auto* a = s.CreateObject("A");
    auto* p = a->AddComponent<Probe>(journal, "p");
    a->RemoveComponent(p);
  });
  engine.RunFrames(2);
  // OnDestroy comes even though Start never did, so it cannot rely on anything Start sets up.
  EXPECT_EQ(journal, (Journal{"p:OnDestroy"}));
}

TEST_F(Lifecycle, DestroyedObjectEndsItsWholeSubtreeAndHandlesGoAbsentAtOnce) {
  SceneObject* root = nullptr;
  Load([&](Scene& s) {
    root = s.CreateObject("Root");
    root->AddComponent<Probe>(journal, "root");
    s.CreateObject("Child", root)->AddComponent<Probe>(journal, "child");
  });
  engine.RunFrames(1);
  // The handles are taken while the tree is whole, because the child is reached through its
  // parent.
  Ref<SceneObject> rootRef(root), childRef(root->Child(0));
  Ref<Probe> childProbe(root->Child(0)->GetComponent<Probe>());
  journal.clear();
  root->Destroy();
  // Both calls were made inside Destroy, parent first, with no frame in between.
  EXPECT_EQ(journal, (Journal{"root:OnDestroy", "child:OnDestroy"}));
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childProbe);
  EXPECT_EQ(scene().Find("Child"), nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(scene().ObjectCount(), 0u);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(Lifecycle, ObjectMadeUnderARemovedObjectIsRemovedToo) {
  SceneObject* orphan = nullptr;
  SceneObject* root = nullptr;
  Load([&](Scene& s) { root = s.CreateObject("Root"); });
  engine.RunFrames(1);
  root->Destroy();
  // No frame has run since Destroy, so the root's pointer can still be passed as a parent.
  orphan = scene().CreateObject("Late", root);
  Ref<SceneObject> orphanRef(orphan);
  Probe* p = orphan->AddComponent<Probe>(journal, "late");
  EXPECT_FALSE(orphanRef);
  EXPECT_FALSE(Ref<Probe>(p));
  // Re-parenting a live object under a removed one is refused.
  SceneObject* live = scene().CreateObject("Live");
  live->SetParent(root);
  EXPECT_EQ(live->Parent(), nullptr);
  engine.RunFrames(2);
  // The late probe gets neither Start nor OnDestroy.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(scene().ObjectCount(), 1u);
  EXPECT_EQ(scene().Find("Live"), live);
}

TEST_F(Lifecycle, DelayedRemovalFollowsGameTimeAndHoldsWhilePaused) {
  SceneObject* box = nullptr;
  Load([&](Scene& s) {
    box = s.CreateObject("Box");
    box->AddComponent<Probe>(journal, "box");
  });
  Ref<SceneObject> ref(box);
  box->Destroy(1.0);
  engine.RunFrames(30);  // half a second
  ASSERT_TRUE(ref);
  engine.SetTimeScale(0.0f);
  engine.RunFrames(600);  // ten seconds of wall time, none of game time
  ASSERT_TRUE(ref) << "a paused game must not remove it";
  EXPECT_EQ(box->GetComponent<Probe>()->Count("OnDestroy"), 0);
  engine.SetTimeScale(1.0f);
  // 30 + 29 = 59 frames of game time, just short of the one second asked for. Two more make 61,
  // which is past it even if rounding leaves the sixtieth frame slightly under.
  engine.RunFrames(29);
  EXPECT_TRUE(ref);
  engine.RunFrames(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "box:OnDestroy"), 1);
}

TEST_F(Lifecycle, DelayedRemovalOfAnObjectAlreadyGoneDoesNothing) {
  SceneObject* box = nullptr;
  Load([&](Scene& s) {
    box = s.CreateObject("Box");
    box->AddComponent<Probe>(journal, "box");
  });
  box->Destroy(0.5);
  box->Destroy();
  // Sixty frames run well past the half-second delay, so the pending removal falls due after the
  // box has gone and must not bring a second OnDestroy.
  engine.RunFrames(60);
  EXPECT_EQ(journal, (Journal{"box:OnDestroy"}));
}

}  // namespace
}  // namespace gr
