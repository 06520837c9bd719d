// The five car templates: the names and slots the paint rules look for, paint that covers the
// body, and the components a race car needs.
#include "content/scenes/car_models.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cars/car_painter.hpp"
#include "cars/emergency_reverse_movement.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "content/scenes/colour_materials.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "race/lap_counter.hpp"

namespace gr {
namespace {

// The paint rules as the game defines them: root, and per part the slots that take the colour.
struct ModelRules {
  // Looked up by the fixture through its position in Rules(), so the enum value itself never picks
  // the row.
  CarModel model;
  // Exact name of the child that holds the painted parts. It has to equal what PaintRootName
  // returns for the model, spaces included.
  std::string root;
  // Part name to the material slots that take the colour. Each list is non-empty and ascending,
  // because the slot-count check reads back() as the highest index.
  std::map<std::string, std::vector<size_t>> parts;
};

// The position in this list is the test parameter: ModelName's labels and the Range at the
// instantiation follow the same order and count, so a new model has to be added in all three.
const std::vector<ModelRules>& Rules() {
  // Built once on the first call and kept for the whole run, which is what lets R() hand out
  // references into it.
  static const std::vector<ModelRules> rules{
      {CarModel::Vaz2107,
       "VAZ2107",
       {{"bonnet_ok", {0, 1, 2, 3, 4}},
        {"boot_ok", {0, 1, 2, 3}},
        {"chassis_hi", {26}},
        {"door_lf_ok", {6}},
        {"door_lr_ok", {6}},
        {"door_rf_ok", {6}},
        {"door_rr_ok", {6}},
        {"pered", {18}},
        {"zad", {24}}}},
      {CarModel::Vaz21099,
       "Car VAZ 21099 N050810",
       {{"VAZ 21099", {0}},
        {"VAZ 210910", {1}},
        {"VAZ 210990", {1}},
        {"VAZ 210993", {0}},
        {"VAZ 210994", {0}},
        {"VAZ 210995", {0}},
        {"VAZ 210999", {0}}}},
      {CarModel::VazNiva, "Vaz21021", {{"Car", {1}}}},
      {CarModel::Vaz2108,
       "Lada_2108_Sport",
       {{"VAZ_2108_BODY_LODA", {1}},
        {"VAZ_2108_KIT00_BONNET_LODA", {1}},
        {"VAZ_2108_KIT00_BOOT_LODA", {1, 2}}}},
      {CarModel::Uaz469, "UAZ469Model", {{"UAZ469Body", {0}}}},
  };
  return rules;
}

// Runs each TEST_P once per car model. The parameter is an index into Rules(), not a CarModel
// value.
class CarModels : public ::testing::TestWithParam<size_t> {
 protected:
  // An empty scene is enough, since the tests put their own cars into it. The colour materials are
  // registered first so that painting and LoadMaterial can find them by name.
  void SetUp() override {
    RegisterColourMaterials();
    engine_.RegisterScene("Garage", [](Scene&) {});
    ASSERT_TRUE(engine_.LoadSceneNow("Garage"));
  }
  const ModelRules& R() const { return Rules()[GetParam()]; }
  // Puts a new car at the origin, unrotated, and runs no frame. A test that needs started
  // components has to call RunFrames itself; the others see the car as the template left it.
  SceneObject* Spawn(CarTemplateKind kind = CarTemplateKind::Race) {
    return engine_.CurrentScene()->Instantiate(MakeCarTemplate(R().model, kind), Vec3(0.0f),
                                               Quat(1, 0, 0, 0));
  }
  // googletest builds a new fixture for every test, so no car or scene carries over from one model
  // to the next.
  Engine engine_;
};

TEST_P(CarModels, RootAndPartsCarryThePaintNamesAndSlots) {
  SceneObject* car = Spawn();
  ASSERT_NE(car, nullptr);
  EXPECT_STREQ(PaintRootName(R().model), R().root.c_str());
  SceneObject* root = car->FindChild(R().root);
  ASSERT_NE(root, nullptr) << "the paint root must be a direct child of the car";
  std::set<std::string> names;
  for (SceneObject* part : root->Children()) names.insert(part->Name());
  for (auto& [name, slots] : R().parts) {
    // Fatal on purpose: the next line dereferences what FindChild returns for this name.
    ASSERT_TRUE(names.count(name)) << name;
    auto* renderer = root->FindChild(name)->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << name;
    // The highest listed slot must exist: chassis_hi with slot 26 needs at least 27 slots.
    EXPECT_GT(renderer->SlotCount(), slots.back()) << name;
    // One material per submesh, so a slot number means the same thing to the painter and to
    // SubmeshArea.
    EXPECT_EQ(renderer->GetMesh()->submeshes.size(), renderer->SlotCount()) << name;
  }
  // Every rule name was found above, so equal counts leave no room for a part name the rules don't
  // know.
  EXPECT_EQ(names.size(), R().parts.size()) << "the root holds exactly the painted parts";
}

TEST_P(CarModels, PaintFillsTheRuleSlotsAndTheyCoverTheBody) {
  SceneObject* car = Spawn();
  SceneObject* root = car->FindChild(R().root);
  // The materials as they were before painting, copied per part, so that the slots outside the
  // rules can be shown to be untouched.
  std::map<std::string, std::vector<MaterialPtr>> before;
  for (auto& [name, slots] : R().parts)
    before[name] = root->FindChild(name)->GetComponent<MeshRenderer>()->GetMaterials();

  CarPainter::Paint(R().model, *car, CarColor::Green);
  const MaterialPtr green = Resources::LoadMaterial("MaterialGreen");
  // Both areas are summed over the parts named in the rules only. Wheels hang on the car itself,
  // not on the paint root, and don't count. With 15 m2 painted, a body of 22 passes the share
  // below (0.68) and one of 26 fails (0.58).
  float painted = 0.0f, body = 0.0f;
  for (auto& [name, slots] : R().parts) {
    auto* renderer = root->FindChild(name)->GetComponent<MeshRenderer>();
    const Mesh& mesh = *renderer->GetMesh();
    for (size_t s = 0; s < renderer->SlotCount(); ++s) {
      bool listed = std::find(slots.begin(), slots.end(), s) != slots.end();
      if (listed) {
        EXPECT_EQ(renderer->Materials()[s], green) << name << " slot " << s;
        // Every painted slot is a visible panel, not an empty placeholder.
        EXPECT_GT(SubmeshArea(mesh, s), 0.05f) << name << " slot " << s;
        painted += SubmeshArea(mesh, s);
      } else {
        // Paint must not spill over: an unlisted slot keeps the very material it had.
        EXPECT_EQ(renderer->Materials()[s], before[name][s]) << name << " slot " << s;
      }
      body += SubmeshArea(mesh, s);
    }
  }
  // The paint is most of what one sees of the body (glass, lights and bumpers are the rest).
  EXPECT_GT(painted / body, 0.6f) << painted << " of " << body << " m2";
  // The share alone would also pass for a tiny body, so the painted area needs a floor of its own.
  EXPECT_GT(painted, 14.0f) << "m2 of painted panels";
}

// No frame runs here, so the checks see the components as the template sets them up, before the
// tracker has started and made its target.
TEST_P(CarModels, RaceTemplateCarriesTheDrivingComponents) {
  SceneObject* car = Spawn();
  ASSERT_NE(car->GetComponent<RigidBody>(), nullptr);
  auto* drive = car->GetComponent<VehicleDrive>();
  ASSERT_NE(drive, nullptr);
  for (auto& wheel : drive->wheelObjects) {
    ASSERT_TRUE(wheel);
    // Wheels are direct children of the car, which keeps them out of the paint root and its exact
    // list of parts.
    EXPECT_EQ(wheel->Parent(), car);
  }
  auto* ai = car->GetComponent<AiDriver>();
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(ai->Enabled());
  EXPECT_EQ(ai->Target(), nullptr);
  auto* user = car->GetComponent<UserDriver>();
  ASSERT_NE(user, nullptr);
  EXPECT_FALSE(user->Enabled()) << "opponents must not answer the player's controls";
  auto* tracker = car->GetComponent<RouteTracker>();
  ASSERT_NE(tracker, nullptr);
  EXPECT_FALSE(tracker->target) << "the tracker makes its own target when it starts";
  EXPECT_NE(car->GetComponent<LapCounter>(), nullptr);
  EXPECT_NE(car->GetComponent<EmergencyReverseMovement>(), nullptr);

  SceneObject* traffic = Spawn(CarTemplateKind::Traffic);
  EXPECT_EQ(traffic->GetComponent<LapCounter>(), nullptr) << "a car off the grid never finishes";
  EXPECT_NE(traffic->GetComponent<AiDriver>(), nullptr);
}

// A car a little way off draws its parts' simpler meshes (the wheels'): they must keep every slot
// and the shape's extent, so the car neither loses a colour nor changes size as it drives away.
TEST_P(CarModels, SimplerMeshesKeepTheSlotsAndTheShape) {
  SceneObject* car = Spawn();
  size_t wheels = 0, carFull = 0, carSimple = 0;
  // The boxes start inside out, so the first corner replaces both ends.
  Vec3 fullMin(1e9f), fullMax(-1e9f), simpleMin(1e9f), simpleMax(-1e9f);
  // Serves as a work list: children are appended while the loop walks it, so the whole tree is
  // visited. The loop goes by index because push_back may move the storage and invalidate
  // iterators.
  std::vector<SceneObject*> objects{car};
  for (size_t i = 0; i < objects.size(); ++i) {
    for (SceneObject* child : objects[i]->Children()) objects.push_back(child);
    const MeshRenderer* r = objects[i]->GetComponent<MeshRenderer>();
    // Comes after the children are queued, so a plain grouping object without a mesh still passes
    // its children on.
    if (!r || !r->GetMesh()) continue;
    const Mesh& full = *r->GetMesh();
    // A part without a simpler mesh stands in for itself and adds the same number to both totals.
    const Mesh& simple = full.simpler ? *full.simpler : full;
    size_t fullTriangles = 0, simpleTriangles = 0;
    for (size_t slot = 0; slot < full.submeshes.size(); ++slot) {
      fullTriangles += full.submeshes[slot].size() / 3;
      // The slot counts are compared only further down, so a shorter simple mesh must not be read
      // past its end here.
      if (slot < simple.submeshes.size()) simpleTriangles += simple.submeshes[slot].size() / 3;
    }
    carFull += fullTriangles;
    carSimple += simpleTriangles;
    // From here on only parts with a simpler mesh matter; the others would add identical corners
    // to both boxes.
    if (!full.simpler) continue;
    const std::string name = objects[i]->Name();
    if (name.rfind("Wheel", 0) == 0) ++wheels;
    ASSERT_EQ(simple.submeshes.size(), full.submeshes.size()) << name;
    for (size_t slot = 0; slot < full.submeshes.size(); ++slot)
      EXPECT_EQ(simple.submeshes[slot].empty(), full.submeshes[slot].empty()) << name << " slot " << slot;
    EXPECT_LT(simpleTriangles, fullTriangles) << name;
    // Where they are on the car: a part may lose faces hidden in another (a door skin's inside).
    const Mat4 world = objects[i]->WorldMatrix();
    // The three bits of c pick the maximum or minimum on x, y and z: c = 5 gives max x, min y, max
    // z. All eight corners are needed because a rotated part can have its extreme at any of them.
    for (int c = 0; c < 8; ++c) {
      auto corner = [&](const Mesh& m) {
        const Vec3 p((c & 1) ? m.boundsMax.x : m.boundsMin.x, (c & 2) ? m.boundsMax.y : m.boundsMin.y,
                     (c & 4) ? m.boundsMax.z : m.boundsMin.z);
        return Vec3(world * Vec4(p, 1.0f));
      };
      fullMin = glm::min(fullMin, corner(full)), fullMax = glm::max(fullMax, corner(full));
      simpleMin = glm::min(simpleMin, corner(simple)), simpleMax = glm::max(simpleMax, corner(simple));
    }
  }
  EXPECT_EQ(wheels, 4u);
  // The car fills the same box: a polygon with fewer sides reaches a little less far between its
  // corners.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(simpleMin[axis], fullMin[axis], 0.02f) << "axis " << axis;
    EXPECT_NEAR(simpleMax[axis], fullMax[axis], 0.02f) << "axis " << axis;
  }
  // The body's pieces too: a car a little way off costs well under three quarters of one close by.
  EXPECT_LT(carSimple * 4, carFull * 3) << carSimple << " of " << carFull;
}

TEST_P(CarModels, TrackerMakesTheTargetTheAiFollows) {
  SceneObject* car = Spawn(CarTemplateKind::Traffic);
  // Renamed before the first frame, because the tracker takes the name of its target from the car
  // when it starts: Car7 gives "Car7 Waypoint Target".
  car->SetName("Car7");
  engine_.RunFrames(2);
  SceneObject* target = engine_.CurrentScene()->Find("Car7 Waypoint Target");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(car->GetComponent<RouteTracker>()->target.Get(), target);
}

// Labels each run with its model instead of a bare index. googletest accepts only letters, digits
// and underscores here, so the paint root names, with their spaces, would not do.
std::string ModelName(const ::testing::TestParamInfo<size_t>& info) {
  const char* names[] = {"Vaz2107", "Vaz21099", "VazNiva", "Vaz2108", "Uaz469"};
  return names[info.param];
}
INSTANTIATE_TEST_SUITE_P(AllModels, CarModels, ::testing::Range<size_t>(0, 5), ModelName);

// Templates carry no model tag to compare, so each car is recognised by its paint root, whose name
// differs for every model.
TEST(CarTemplates, RaceOrderIsTheControllersOrder) {
  Engine engine;
  engine.RegisterScene("Garage", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("Garage"));
  // Not the order of Rules(): here Vaz21099 comes first and Vaz2107 second.
  const CarModel order[5] = {CarModel::Vaz21099, CarModel::Vaz2107, CarModel::VazNiva, CarModel::Vaz2108,
                             CarModel::Uaz469};
  auto templates = MakeRaceCarTemplates();
  for (size_t i = 0; i < 5; ++i) {
    SceneObject* car = engine.CurrentScene()->Instantiate(templates[i], Vec3(0.0f), Quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    EXPECT_NE(car->FindChild(PaintRootName(order[i])), nullptr) << i;
  }
}

TEST(CarTemplates, PoliceCarHasALightBarForTheSiren) {
  Engine engine;
  engine.RegisterScene("Garage", [](Scene&) {});
  ASSERT_TRUE(engine.LoadSceneNow("Garage"));
  SceneObject* car = engine.CurrentScene()->Instantiate(
      MakeCarTemplate(CarModel::Vaz2107, CarTemplateKind::Police), Vec3(0.0f), Quat(1, 0, 0, 0));
  SceneObject* bar = car->FindChild("SirenLights");
  ASSERT_NE(bar, nullptr);
  auto* lamps = bar->GetComponent<MeshRenderer>();
  ASSERT_NE(lamps, nullptr);
  // Fatal because slots 3 and 4 are read next. Each must have some area, or a lamp could change
  // its material with nothing to be seen.
  ASSERT_GE(lamps->SlotCount(), 5u);
  EXPECT_GT(SubmeshArea(*lamps->GetMesh(), 3), 0.0f);
  EXPECT_GT(SubmeshArea(*lamps->GetMesh(), 4), 0.0f);
  EXPECT_NE(car->FindChild("VAZ2107"), nullptr) << "paintable like any Vaz2107";
}

// Each paint is unmistakably its catalogue colour: the channels the catalogue value lights lead,
// the others stay well behind (white and black by brightness), and it is opaque.
TEST(ColourMaterials, SixResourcesInTheCatalogueColours) {
  RegisterColourMaterials();
  const std::pair<const char*, Color> catalogue[] = {
      {"MaterialRed", {1, 0, 0, 1}},   {"MaterialBlue", {0, 0, 1, 1}},  {"MaterialMagenta", {1, 0, 1, 1}},
      {"MaterialWhite", {1, 1, 1, 1}}, {"MaterialBlack", {0, 0, 0, 1}}, {"MaterialGreen", {0, 1, 0, 1}}};
  for (auto& [name, colour] : catalogue) {
    SCOPED_TRACE(name);
    MaterialPtr m = Resources::LoadMaterial(name);
    ASSERT_NE(m, nullptr);
    const Color& c = m->mainColor;
    EXPECT_EQ(c.w, 1.0f);
    // lit becomes the weakest channel that should shine and unlit the strongest that should not. A
    // paint of (0.8, 0.1, 0.05) for red gives 0.8 and 0.1, and passes since 0.1 is under 0.4 * 0.8
    // = 0.32. White has no unlit channel, so unlit stays 0 and only the brightness check bites.
    float lit = 1.0f, unlit = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (colour[i] > 0.5f)
        lit = std::min(lit, c[i]);
      else
        unlit = std::max(unlit, c[i]);
    }
    // Black lights no channel, so lit keeps its starting 1 and the ratio would allow anything up
    // to 0.4; a limit of its own keeps it dark.
    if (colour == Color(0, 0, 0, 1)) {
      EXPECT_LT(unlit, 0.1f);
    } else {
      EXPECT_GT(lit, 0.45f);
      EXPECT_LT(unlit, 0.4f * lit);
    }
  }
}

}  // namespace
}  // namespace gr
