/*
 * Checks how CarPainter turns colour names into colours and how it swaps the material slots of a
 * car. The lookups are called directly with good and bad strings. For painting, a fixture fills
 * the shared material registry, builds small car trees in an empty scene and keeps each part's
 * original materials. After a Paint call the tests compare slots by pointer, so they catch both a
 * slot that should have changed and one that should not.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "cars/car_painter.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

// Lookup by name is exact: case counts and spaces are not trimmed. The number behind Magenta is
// pinned as well, so reordering the enum fails here.
TEST(ColorLookups, ByName) {
  EXPECT_EQ(CarPainter::GetCarColorByColorName("Magenta"), CarColor::Magenta);
  EXPECT_EQ(static_cast<int32_t>(CarPainter::GetCarColorByColorName("Magenta")), 3);
  EXPECT_EQ(CarPainter::GetCarColorByColorName("Green"), CarColor::Green);
  EXPECT_EQ(CarPainter::GetColorByColorName("Magenta"), Color(1, 0, 1, 1));
  for (const char* bad : {"magenta", "Фиолетовый", " Red", "", "Red "}) {
    EXPECT_THROW(CarPainter::GetCarColorByColorName(bad), std::out_of_range) << bad;
    EXPECT_THROW(CarPainter::GetColorByColorName(bad), std::out_of_range) << bad;
  }
}

// Here the colour name may sit anywhere in the text, but its case still counts. Where a text holds
// two names the expected one is the later: "GreenRed" gives red and "Black Blue" gives blue. These
// cases do not tell whether position or a fixed order of checks decides.
TEST(ColorLookups, ByPartOfString) {
  const std::pair<const char*, Color> cases[] = {
      {"Black", {0, 0, 0, 1}},       {"ButtonBlackBig", {0, 0, 0, 1}}, {"xxBlack", {0, 0, 0, 1}},
      {"GreenRed", {1, 0, 0, 1}},    {"Black Blue", {0, 0, 1, 1}},     {"WhiteMagenta", {1, 0, 1, 1}},
      {"Panel White", {1, 1, 1, 1}}, {"Green", {0, 1, 0, 1}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(CarPainter::GetColorByPartOfString(text), want) << text;
  for (const char* bad : {"black", "Panel", "", "Красный"}) {
    // A plain try block instead of EXPECT_THROW, because the message is checked too. ADD_FAILURE
    // is reached only if the call returns normally.
    try {
      CarPainter::GetColorByPartOfString(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Wrong color name");
    }
  }
}

// Car objects built in a scene: parts with numbered original materials, so a test sees each slot.
class Painter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is static and outlives a test, so it is emptied both before and after each one.
    Resources::Clear();
    // All six materials get the same white, so they can be told apart only by pointer or name, not
    // by colour.
    for (const char* n : {"Red", "Blue", "Magenta", "White", "Black", "Green"})
      Resources::RegisterMaterial(std::string("Material") + n,
                                  MakeMaterial(std::string("Material") + n, {1, 1, 1, 1}));
    engine.RegisterScene("S", [](Scene&) {});
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    scene = engine.CurrentScene();
  }
  void TearDown() override { Resources::Clear(); }

  SceneObject* Obj(const std::string& name, SceneObject* parent = nullptr) {
    return scene->CreateObject(name, parent);
  }
  // Gives each slot its own material, named after part and index such as "zad#24", and records the
  // list under the renderer. Painted relies on that record.
  MeshRenderer* Part(SceneObject* parent, const std::string& name, size_t slots) {
    std::vector<MaterialPtr> mats;
    for (size_t i = 0; i < slots; ++i)
      mats.push_back(MakeMaterial(name + "#" + std::to_string(i), {0.5f, 0.5f, 0.5f, 1}));
    auto* r = Obj(name, parent)->AddComponent<MeshRenderer>(nullptr, mats);
    originals[r] = mats;
    return r;
  }
  // Slots of `r` now holding `material`; every other slot must hold its original.
  std::vector<int> Painted(MeshRenderer* r, const MaterialPtr& material) {
    // Pass only renderers made by Part: for another one, originals[r] would insert an empty list
    // and the loop would index past its end. Indices come out in ascending order, so expected
    // lists must be written that way.
    std::vector<int> out;
    const auto& now = r->Materials();
    EXPECT_EQ(now.size(), originals[r].size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] == material)
        out.push_back(static_cast<int>(i));
      else
        EXPECT_EQ(now[i], originals[r][i]) << "slot " << i;
    }
    return out;
  }
  MaterialPtr Mat(const char* color) { return Resources::LoadMaterial(std::string("Material") + color); }

  // The lambda is called on the spot so that the options are filled in before the engine is
  // constructed.
  Engine engine{[] {
    EngineOptions o;
    o.settingsPath = ":memory:";
    return o;
  }()};
  Scene* scene = nullptr;
  std::map<MeshRenderer*, std::vector<MaterialPtr>> originals;
};

TEST_F(Painter, EveryModelSlotBySlot) {
  struct PartCase {
    const char* name;
    size_t slots;
    // Slot indices in ascending order; an empty list means the part must keep all its originals.
    std::vector<int> painted;
  };
  struct ModelCase {
    CarModel model;
    const char* root;
    std::vector<PartCase> parts;
  };
  const ModelCase cases[] = {
      {CarModel::Vaz2107,
       "VAZ2107",
       {{"bonnet_ok", 7, {0, 1, 2, 3, 4}},
        {"boot_ok", 6, {0, 1, 2, 3}},
        {"chassis_hi", 28, {26}},
        {"door_lf_ok", 8, {6}},
        {"door_lr_ok", 7, {6}},
        {"door_rf_ok", 7, {6}},
        {"door_rr_ok", 7, {6}},
        {"pered", 19, {18}},
        {"zad", 25, {24}},
        {"trim", 3, {}}}},
      {CarModel::Vaz21099,
       "Car VAZ 21099 N050810",
       {{"VAZ 21099", 2, {0}},
        {"VAZ 210910", 3, {1}},
        {"VAZ 210990", 2, {1}},
        {"VAZ 210993", 2, {0}},
        {"VAZ 210994", 1, {0}},
        {"VAZ 210995", 1, {0}},
        {"VAZ 210999", 1, {0}},
        {"VAZ  21099", 1, {}}}},  // two spaces: another name
      {CarModel::VazNiva, "Vaz21021", {{"Car", 3, {1}}, {"car", 3, {}}}},
      {CarModel::Vaz2108,
       "Lada_2108_Sport",
       {{"VAZ_2108_BODY_LODA", 3, {1}},
        {"VAZ_2108_KIT00_BONNET_LODA", 2, {1}},
        {"VAZ_2108_KIT00_BOOT_LODA", 3, {1, 2}}}},
      {CarModel::Uaz469, "UAZ469Model", {{"UAZ469Body", 2, {0}}, {"UAZ469Wheels", 2, {}}}},
  };
  // Each model gets a fresh car in the same scene, so the cases do not affect each other.
  for (const auto& c : cases) {
    SceneObject* car = Obj("Car");
    SceneObject* root = Obj(c.root, car);
    std::vector<MeshRenderer*> renderers;
    for (const auto& p : c.parts) renderers.push_back(Part(root, p.name, p.slots));
    CarPainter::Paint(c.model, *car, CarColor::Red);
    for (size_t i = 0; i < c.parts.size(); ++i)
      EXPECT_EQ(Painted(renderers[i], Mat("Red")), c.parts[i].painted) << c.root << " / " << c.parts[i].name;
    // Repainted blue: the same slots change again, the others are still the originals.
    CarPainter::Paint(c.model, *car, CarColor::Blue);
    // A slot left red would fail here too, since it is neither the blue material nor the original.
    for (size_t i = 0; i < c.parts.size(); ++i)
      EXPECT_EQ(Painted(renderers[i], Mat("Blue")), c.parts[i].painted) << c.root << " / " << c.parts[i].name;
  }
}

TEST_F(Painter, OnlyTwoLevelsUnderEveryRootOfTheRightName) {
  SceneObject* car = Obj("Car");
  MeshRenderer* onCar = Part(car, "UAZ469Body", 1);  // a part directly under the car
  SceneObject* root1 = Obj("UAZ469Model", car);
  SceneObject* root2 = Obj("UAZ469Model", car);
  MeshRenderer* first = Part(root1, "UAZ469Body", 1);
  MeshRenderer* second = Part(root1, "UAZ469Body", 1);  // two of the same name: both
  MeshRenderer* other = Part(root2, "UAZ469Body", 1);   // under the second root too
  MeshRenderer* deeper = Part(car->FindChild("UAZ469Model")->FindChild("UAZ469Body"), "UAZ469Body", 1);
  SceneObject* elsewhere = Obj("Elsewhere", car);
  MeshRenderer* underOther = Part(Obj("UAZ469Model", elsewhere), "UAZ469Body", 1);
  // Not made by Part, so it has no recorded originals; its single null slot is checked directly
  // below.
  MeshRenderer* rootItself = root1->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>{nullptr});
  CarPainter::Paint(CarModel::Uaz469, *car, CarColor::Green);
  EXPECT_EQ(Painted(first, Mat("Green")), std::vector<int>{0});
  EXPECT_EQ(Painted(second, Mat("Green")), std::vector<int>{0});
  EXPECT_EQ(Painted(other, Mat("Green")), std::vector<int>{0});
  EXPECT_TRUE(Painted(onCar, Mat("Green")).empty());
  EXPECT_TRUE(Painted(deeper, Mat("Green")).empty());
  EXPECT_TRUE(Painted(underOther, Mat("Green")).empty());
  EXPECT_EQ(rootItself->Materials()[0], nullptr);
}

TEST_F(Painter, NamesMustMatchExactly) {
  // A Niva whose root is named after the member, and a 21099 part without its root.
  SceneObject* niva = Obj("Car");
  MeshRenderer* wrongRoot = Part(Obj("VazNiva", niva), "Car", 2);
  MeshRenderer* carElsewhere = Part(niva, "Car", 2);
  SceneObject* root = Obj("Vaz21021", niva);
  // The root name is right here, but "Car" sits one level too deep.
  MeshRenderer* deepCar = Part(Obj("Body", root), "Car", 2);
  CarPainter::Paint(CarModel::VazNiva, *niva, CarColor::White);
  EXPECT_TRUE(Painted(wrongRoot, Mat("White")).empty());
  EXPECT_TRUE(Painted(carElsewhere, Mat("White")).empty());
  EXPECT_TRUE(Painted(deepCar, Mat("White")).empty());

  SceneObject* lada = Obj("Car");
  MeshRenderer* loose = Part(lada, "VAZ 21099", 1);
  CarPainter::Paint(CarModel::Vaz21099, *lada, CarColor::White);
  EXPECT_TRUE(Painted(loose, Mat("White")).empty());
}

TEST_F(Painter, BadModelColourAndShortParts) {
  SceneObject* car = Obj("Car");
  SceneObject* root = Obj("VAZ2107", car);
  MeshRenderer* zad = Part(root, "zad", 25);
  MeshRenderer* shortChassis = Part(root, "chassis_hi", 3);  // has no slot 26: skipped
  Obj("pered", root);                                        // no renderer: skipped
  // Numbers that are no known model are ignored without an exception, unlike bad colours below.
  for (int32_t model : {0, 6, -1}) CarPainter::Paint(static_cast<CarModel>(model), *car, CarColor::Red);
  EXPECT_TRUE(Painted(zad, Mat("Red")).empty());
  for (int32_t color : {0, 7}) {
    EXPECT_THROW(CarPainter::Paint(CarModel::Vaz2107, *car, static_cast<CarColor>(color)), std::out_of_range);
    EXPECT_THROW(CarPainter::GetCarMaterialByCarColor(static_cast<CarColor>(color)), std::out_of_range);
  }
  // The bad colours threw before any slot was changed.
  EXPECT_TRUE(Painted(zad, Mat("Red")).empty());
  CarPainter::Paint(CarModel::Vaz2107, *car, CarColor::Black);
  EXPECT_EQ(Painted(zad, Mat("Black")), std::vector<int>{24});
  EXPECT_TRUE(Painted(shortChassis, Mat("Black")).empty());
  EXPECT_EQ(CarPainter::GetCarMaterialByCarColor(CarColor::Black), Mat("Black"));  // shared, not copied

  // A colour whose material is missing paints nothing and says so.
  Resources::Clear();
  // Emptied after the registry so that the last check sees only messages logged from here on.
  Log::Clear();
  CarPainter::Paint(CarModel::Vaz2107, *car, CarColor::Red);
  // Compared by name because the registry no longer holds the black material; slot 24 still keeps
  // it from the previous paint, neither red nor null.
  EXPECT_EQ(zad->Materials()[24]->name, "MaterialBlack");
  EXPECT_EQ(CarPainter::GetCarMaterialByCarColor(CarColor::Red), nullptr);
  EXPECT_FALSE(Log::Lines().empty());
}

}  // namespace
}  // namespace gr
