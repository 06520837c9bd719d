// The object tree: finding by name, children in order, re-parenting, messages, weak handles,
// template copies.
#include <gtest/gtest.h>

#include <any>

#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

// Compares each axis within 1e-4, because positions worked out through a parent's rotation and
// scale carry float rounding that exact equality would reject.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Gives each test its own engine with the empty scene "S" already loaded. scene() asks the engine
// anew on each call, so it follows a load made inside a test, while object pointers taken before
// that load do not.
class SceneGraph : public ::testing::Test {
 protected:
  SceneGraph() {
    engine.RegisterScene("S", [](Scene&) {});
    engine.LoadSceneNow("S");
  }
  Scene& scene() { return *engine.CurrentScene(); }
  Engine engine;
};

TEST_F(SceneGraph, FindIsTheFirstMatchDepthFirstOverRootsInOrderSkippingInactiveAndRemoved) {
  // A(B(Target#1), Target#2), C(Target#3)
  auto* a = scene().CreateObject("A");
  auto* b = scene().CreateObject("B", a);
  auto* t1 = scene().CreateObject("Target", b);
  auto* t2 = scene().CreateObject("Target", a);
  auto* c = scene().CreateObject("C");
  auto* t3 = scene().CreateObject("Target", c);
  EXPECT_EQ(scene().Find("Target"), t1) << "depth first: below B before A's next child";
  t1->SetActive(false);
  EXPECT_EQ(scene().Find("Target"), t2);
  t1->SetActive(true);
  // t1 itself is active again, yet B above it is off, so the search passes over the whole branch
  // and reaches t2.
  b->SetActive(false);  // inactive through an ancestor
  EXPECT_EQ(scene().Find("Target"), t2);
  // No frame runs between this and the next lookup: a destroyed object is hidden from Find at
  // once. A then has no match left and the search moves on to C.
  t2->Destroy();
  EXPECT_EQ(scene().Find("Target"), t3);
  a->SetActive(false);
  EXPECT_EQ(scene().Find("A"), nullptr);
  EXPECT_EQ(scene().Find("Nothing"), nullptr);
  // Below an object, inactive ones are still found (the menu looks up its hidden panels).
  EXPECT_EQ(a->FindDescendant("Target"), t1);
  EXPECT_EQ(a->FindChild("B"), b);
}

TEST_F(SceneGraph, ChildrenKeepTheirOrderAndReParentingAppends) {
  auto* p = scene().CreateObject("P");
  auto* x = scene().CreateObject("X", p);
  auto* y = scene().CreateObject("Y", p);
  auto* z = scene().CreateObject("Z", p);
  EXPECT_EQ(p->Children(), (std::vector<SceneObject*>{x, y, z}));
  // Leaving and coming back under the same parent gives up the old place: x, y, z becomes y, z, x.
  x->SetParent(nullptr);
  x->SetParent(p);
  EXPECT_EQ(p->Children(), (std::vector<SceneObject*>{y, z, x}));
  y->Destroy();
  engine.RunFrames(1);
  EXPECT_EQ(p->Children(), (std::vector<SceneObject*>{z, x}));
  // An index past the end gives null, so callers can probe without checking the count first.
  EXPECT_EQ(p->Child(5), nullptr);
  // A cycle is refused.
  p->SetParent(x);
  // x is a child of p, so p under x would close a loop. The call leaves p where it was, still a
  // root.
  EXPECT_EQ(p->Parent(), nullptr);
  EXPECT_EQ(scene().Roots().front(), p);
}

TEST_F(SceneGraph, ReParentingKeepsTheWorldPositionAndRotationUnlessAskedNotTo) {
  auto* parent = scene().CreateObject("Parent");
  parent->SetPosition({10, 0, 5});
  parent->SetRotation(AngleAxis(90, kWorldUp));
  parent->SetLocalScale({2, 2, 2});
  auto* o = scene().CreateObject("O");
  o->SetPosition({1, 2, 3});
  o->SetRotation(AngleAxis(30, kWorldUp));
  const Quat rotation = o->Rotation();

  o->SetParent(parent);
  ExpectNear(o->Position(), {1, 2, 3});
  // A quaternion and its negation describe the same rotation, so the dot product may come out as 1
  // or -1; the absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(o->Rotation(), rotation)), 1.0f, 1e-5f);
  // The parent moves 10 along x, so the child's world x goes from 1 to 11. The parent's own turn
  // and scale do not change that shift.
  parent->SetPosition({20, 0, 5});
  ExpectNear(o->Position(), {11, 2, 3});  // now it moves with the parent

  o->SetParent(nullptr);
  ExpectNear(o->Position(), {11, 2, 3});
  // With false the local values stay and the world ones change: (11, 2, 3) is now read as an
  // offset from the parent.
  o->SetParent(parent, false);
  ExpectNear(o->LocalPosition(), {11, 2, 3});
}

// Takes messages of one name and records what came. Returning false for other names keeps it out
// of the receiver counts that SendMessage and BroadcastMessage give back.
struct Receiver : Component {
  std::string name;
  float got = 0;
  int calls = 0;
  explicit Receiver(std::string n) : name(std::move(n)) {}
  bool OnMessage(std::string_view message, const std::any& value) override {
    if (message != name) return false;
    ++calls;
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing. The type must be exactly float; a double or an int would leave `got` unchanged
    // though the call still counts.
    if (auto* f = std::any_cast<float>(&value)) got = *f;
    return true;
  }
};

TEST_F(SceneGraph, SendMessageReachesOnlyTheObjectAndBroadcastEverythingBelow) {
  auto* top = scene().CreateObject("Top");
  auto* mid = scene().CreateObject("Mid", top);
  auto* leaf = scene().CreateObject("Leaf", mid);
  auto* topHue = top->AddComponent<Receiver>("SetHue");
  auto* topOther = top->AddComponent<Receiver>("Other");
  auto* midHue = mid->AddComponent<Receiver>("SetHue");
  auto* leafHue = leaf->AddComponent<Receiver>("SetHue");
  auto* sibling = scene().CreateObject("Sibling")->AddComponent<Receiver>("SetHue");

  EXPECT_EQ(mid->SendMessage("SetHue", 0.25f), 1);
  EXPECT_EQ(midHue->got, 0.25f);
  EXPECT_EQ(leafHue->calls + topHue->calls, 0);

  // The three are topHue, midHue and leafHue. topOther turns the message down by its name, and the
  // sibling is outside the tree below top.
  EXPECT_EQ(top->BroadcastMessage("SetHue", 0.6f), 3);
  for (auto* r : {topHue, midHue, leafHue}) EXPECT_EQ(r->got, 0.6f);
  EXPECT_EQ(topOther->calls, 0);
  EXPECT_EQ(sibling->calls, 0);

  EXPECT_EQ(top->BroadcastMessage("NoReceiver"), 0);
  // No frame runs before the next broadcast, so the removal has to count at once: topHue and
  // leafHue remain.
  mid->RemoveComponent(midHue);
  EXPECT_EQ(top->BroadcastMessage("SetHue", 1.0f), 2) << "a removed component receives nothing";
}

TEST_F(SceneGraph, WeakHandlesGoAbsentWithTheirObjectOrTheirScene) {
  auto* o = scene().CreateObject("O");
  auto* r = o->AddComponent<Receiver>("x");
  Ref<SceneObject> objectRef(o);
  Ref<Receiver> componentRef(r);
  // A handle to a derived component converts to a base handle that follows the same component, and
  // goes absent with it below.
  Ref<Component> baseRef(componentRef);
  EXPECT_EQ(objectRef.Get(), o);
  EXPECT_EQ(baseRef.Get(), r);
  EXPECT_TRUE(Ref<SceneObject>() == Ref<SceneObject>(nullptr));

  auto* other = scene().CreateObject("Other");
  Ref<SceneObject> otherRef(other);
  o->Destroy();
  // The handles are absent straight after Destroy, before the frame ends; the check after
  // RunFrames shows that they stay so.
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(componentRef.operator->(), nullptr);
  engine.RunFrames(1);
  EXPECT_FALSE(objectRef);

  // Makes sure the handle is still live here, so that its absence below can come only from the
  // scene change.
  ASSERT_TRUE(otherRef);
  engine.RegisterScene("T", [](Scene&) {});
  engine.LoadSceneNow("T");
  EXPECT_FALSE(otherRef) << "the scene is gone";
}

TEST_F(SceneGraph, TemplateCopiesArePlacedAndAFailedCopyYieldsNothing) {
  // The builder returns the root of what it made, and Instantiate places that root. Children keep
  // their local offsets: Body at (0, 1, 0) under a copy at (5, 0, 0) ends at (5, 1, 0), as a turn
  // about the up axis leaves a vertical offset alone.
  Template car("Car", [](Scene& s) {
    auto* root = s.CreateObject("Car");
    s.CreateObject("Body", root)->SetLocalPosition({0, 1, 0});
    return root;
  });
  auto* copy = scene().Instantiate(car, {5, 0, 0}, AngleAxis(90, kWorldUp));
  ASSERT_NE(copy, nullptr);
  ExpectNear(copy->Position(), {5, 0, 0});
  ExpectNear(copy->Forward(), {1, 0, 0});
  ExpectNear(copy->FindChild("Body")->Position(), {5, 1, 0});

  // A template without a builder and a builder that returns null both give a null copy, so callers
  // have to check the result.
  EXPECT_EQ(scene().Instantiate(Template(), {}, Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(scene().Instantiate(Template("Nothing", [](Scene&) { return nullptr; }), {}, Quat(1, 0, 0, 0)),
            nullptr);
  // The hook picks the templates whose copies fail. The object count before and after shows that a
  // failed copy leaves no half-built objects in the scene.
  scene().SetCopyFailure([](const Template& t) { return t.Name() == "Car"; });
  const size_t before = scene().ObjectCount();
  EXPECT_EQ(scene().Instantiate(car, {}, Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(scene().ObjectCount(), before);
}

TEST_F(SceneGraph, ListedComponentsAreOnTheSceneListsUntilTheFrameEndsAfterTheirRemoval) {
  auto* a = scene().CreateObject("A");
  auto* b = scene().CreateObject("B", a);
  const uint64_t before = scene().ListRevision();
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  auto* cam = b->AddComponent<Camera>();
  a->AddComponent<Component>();  // not a listed kind
  EXPECT_NE(scene().ListRevision(), before);
  // Reads the list anew on each call and copies it into a vector, so each check sees the present
  // state.
  auto list = [&] {
    auto l = scene().Listed<MeshRenderer>();
    return std::vector<MeshRenderer*>(l.begin(), l.end());
  };
  EXPECT_EQ(list(), (std::vector<MeshRenderer*>{ra, rb}));
  ASSERT_EQ(scene().Listed<Camera>().size(), 1u);
  EXPECT_EQ(scene().Listed<Camera>()[0], cam);
  EXPECT_NE(ra->Serial(), rb->Serial());

  // Removed ones read as gone at once and leave the list when the frame ends.
  b->Destroy();
  EXPECT_FALSE(rb->Alive());
  // rb is already dead but still listed, so code walking the list within a frame can meet
  // components whose Alive() is false.
  EXPECT_EQ(list().size(), 2u);
  // Taken after Destroy but before the frame ends, so the later difference comes from the list
  // shrinking.
  const uint64_t removedAt = scene().ListRevision();
  engine.RunFrames(1);
  EXPECT_EQ(list(), (std::vector<MeshRenderer*>{ra}));
  EXPECT_TRUE(scene().Listed<Camera>().empty());
  EXPECT_NE(scene().ListRevision(), removedAt);
  const uint64_t quiet = scene().ListRevision();
  engine.RunFrames(2);
  EXPECT_EQ(scene().ListRevision(), quiet) << "nothing came or went";

  // An object born under a removed one never lists its components; a new scene starts empty.
  a->Destroy();
  // `a` is destroyed, but no frame has ended since, so its pointer can still be passed as a parent
  // here.
  auto* late = scene().CreateObject("Late", a);
  late->AddComponent<MeshRenderer>();
  engine.RunFrames(1);
  EXPECT_TRUE(scene().Listed<MeshRenderer>().empty());
  // Loading the same scene name again gives a new serial, so the serial tells two loads apart
  // where the name cannot.
  const uint64_t oldScene = scene().Serial();
  engine.LoadSceneNow("S");
  EXPECT_NE(scene().Serial(), oldScene);
  EXPECT_TRUE(scene().Listed<MeshRenderer>().empty());
}

}  // namespace
}  // namespace gr
