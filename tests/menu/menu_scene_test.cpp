// The real garage scene: every reference of the menu wired, the option lists, the labels under the
// Localizer, and paintable cars on show.
#include "content/scenes/menu_scene.hpp"

#include <gtest/gtest.h>

#include "cars/car_painter.hpp"
#include "content/content.hpp"
#include "localisation/localizer.hpp"
#include "menu/menu_script.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// Runs the menu as the game's own content registration builds it, with nothing replaced by a test
// scene. The engine is made in Start rather than in SetUp because each test picks its device
// language first.
class MenuSceneTest : public ::testing::Test {
 protected:
  void Start(SystemLanguage language) {
    EngineOptions options;
    options.settingsPath = ":memory:";
    options.language = language;
    engine = std::make_unique<Engine>(options);
    RegisterContent(*engine);
    ASSERT_TRUE(engine->LoadSceneNow("SceneMainMenu"));
    // One frame has to pass before the checks, since the restored choices and the translated
    // labels appear during start-up.
    engine->RunFrames(1);
    // The menu is found by its component, so the test does not depend on the name of the object
    // that carries it.
    for (SceneObject* o : engine->CurrentScene()->AllObjects())
      if (auto* m = o->GetComponent<MenuScript>()) menu = m;
    ASSERT_NE(menu, nullptr);
  }

  std::unique_ptr<Engine> engine;
  // Points into the engine's current scene, so it is good only while that scene stays loaded.
  MenuScript* menu = nullptr;
};

TEST_F(MenuSceneTest, EveryReferenceIsWired) {
  Start(SystemLanguage::English);
  // Holds the addresses of the menu's own fields, next to their names, so that a reference left
  // unset is reported by name.
  const std::pair<const char*, Ref<SceneObject>*> refs[] = {
      {"ButtonNext", &menu->ButtonNext},
      {"ButtonPrev", &menu->ButtonPrev},
      {"ButtonOk", &menu->ButtonOk},
      {"ButtonOkText", &menu->ButtonOkText},
      {"ButtonExit", &menu->ButtonExit},
      {"SelectText", &menu->SelectText},
      {"PlayerNameText", &menu->PlayerNameText},
      {"CarCameraRig", &menu->CarCameraRig},
      {"Track1", &menu->Track1},
      {"Track2", &menu->Track2},
      {"Track3", &menu->Track3},
      {"Track4", &menu->Track4},
      {"Track5", &menu->Track5},
      {"Track6", &menu->Track6},
      {"Track7", &menu->Track7},
      {"Track8", &menu->Track8},
      {"ColorDropDown", &menu->ColorDropDown},
      {"LapCountDropDown", &menu->LapCountDropDown},
      {"RacersCountDropDown", &menu->RacersCountDropDown},
      {"PlayerNameTextbox", &menu->PlayerNameTextbox},
      {"PursuitToggle", &menu->PursuitToggle},
      {"Vaz2107", &menu->Vaz2107},
      {"Vaz21099", &menu->Vaz21099},
      {"Vaz21021", &menu->Vaz21021},
      {"Vaz2108", &menu->Vaz2108},
      {"Uaz469", &menu->Uaz469},
      {"GameNameText", &menu->GameNameText},
      {"SubtitleText", &menu->SubtitleText},
  };
  for (auto& [name, ref] : refs) EXPECT_TRUE(*ref) << name;

  // A reference to some object is not enough: the menu reaches for a certain component on each, so
  // the components are checked one by one.
  for (auto* button : {&menu->ButtonNext, &menu->ButtonPrev, &menu->ButtonOk, &menu->ButtonExit})
    EXPECT_NE((*button)->GetComponent<Button>(), nullptr);
  EXPECT_NE(menu->ButtonOkText->GetComponent<RichTextLabel>(), nullptr);
  EXPECT_NE(menu->SelectText->GetComponent<RichTextLabel>(), nullptr);
  EXPECT_NE(menu->PlayerNameText->GetComponent<TextInput>(), nullptr);
  EXPECT_NE(menu->CarCameraRig->GetComponent<FollowCamera>(), nullptr);
  EXPECT_NE(menu->CarCameraRig->GetComponent<Camera>(), nullptr);
  EXPECT_NE(menu->PursuitToggle->GetComponent<Toggle>(), nullptr);
  EXPECT_EQ(menu->GameNameText->GetComponent<WorldTextLabel>()->text, "Garage Racer");
  EXPECT_NE(menu->SubtitleText->GetComponent<WorldTextLabel>(), nullptr);
  EXPECT_EQ(menu->SelectText->GetComponent<RichTextLabel>()->text, "Select your car");

  Scene& scene = *engine->CurrentScene();
  // The object's name is spelt "ColorDropdown" and the field "ColorDropDown"; both have to lead to
  // the same object.
  EXPECT_EQ(scene.Find("ColorDropdown"), menu->ColorDropDown.Get());
  // The order matters as much as the names, because the settings keep the index of the chosen
  // colour. Swapping two options would change what a stored "1" means.
  EXPECT_EQ(menu->ColorDropDown->GetComponent<Dropdown>()->options,
            (std::vector<std::string>{"Red", "Blue", "Magenta", "White", "Black", "Green"}));
  // The menu reads the lap and racer counts out of these texts. One that is no plain decimal
  // number would leave the race with its previous count.
  for (const auto* options : {&MenuLapOptions(), &MenuRacerOptions()})
    for (const std::string& o : *options) EXPECT_TRUE(MenuScript::ParseDecimal(o)) << o;
  // Within every track's grid (12 slots at least) and the opponents' name pool.
  for (const std::string& o : MenuRacerOptions()) EXPECT_LE(*MenuScript::ParseDecimal(o), 12);
  ASSERT_NE(scene.Find("ButtonPrivacyPolicy"), nullptr);
  EXPECT_NE(scene.Find("ButtonPrivacyPolicy")->GetComponent<Button>(), nullptr);
}

TEST_F(MenuSceneTest, ShowcaseCarsArePaintable) {
  Start(SystemLanguage::English);
  // Pairs each showcase with the model the painter has to be told. The field Vaz21021 holds the
  // car painted as VazNiva, so the field names can't be used to derive the models.
  const std::pair<Ref<SceneObject>*, CarModel> cars[] = {{&menu->Vaz2107, CarModel::Vaz2107},
                                                         {&menu->Vaz21021, CarModel::VazNiva},
                                                         {&menu->Vaz21099, CarModel::Vaz21099},
                                                         {&menu->Vaz2108, CarModel::Vaz2108},
                                                         {&menu->Uaz469, CarModel::Uaz469}};
  // Painting puts this very material into the car's slots, so the loops below can compare pointers
  // instead of colours.
  const MaterialPtr green = CarPainter::GetCarMaterialByCarColor(CarColor::Green);
  ASSERT_NE(green, nullptr);
  for (auto& [showcase, model] : cars) {
    // The showcase is only a holder; the car to paint is its first child.
    SceneObject* car = (*showcase)->Child(0);
    ASSERT_NE(car, nullptr);
    CarPainter::Paint(model, *car, CarColor::Green);
    // Counts the slots that hold the green material over all renderers of the car. One is enough,
    // as glass or wheels need not take the body colour; zero means that the painter's rules match
    // no part of this model.
    int painted = 0;
    std::vector<MeshRenderer*> renderers;
    car->GetComponentsInChildren(renderers);
    for (MeshRenderer* r : renderers)
      for (const MaterialPtr& m : r->Materials()) painted += m == green;
    EXPECT_GT(painted, 0) << static_cast<int>(model);
  }
  // The first car is painted in the restored colour (the first option) at start-up.
  const MaterialPtr red = CarPainter::GetCarMaterialByCarColor(CarColor::Red);
  int redSlots = 0;
  std::vector<MeshRenderer*> renderers;
  menu->Vaz21021->Child(0)->GetComponentsInChildren(renderers);
  for (MeshRenderer* r : renderers)
    for (const MaterialPtr& m : r->Materials()) redSlots += m == red;
  EXPECT_EQ(redSlots, 0);  // not the first car: keeps its scene paint
}

TEST_F(MenuSceneTest, LabelsAreTranslatedOnARussianDevice) {
  Start(SystemLanguage::Russian);
  Scene& scene = *engine->CurrentScene();
  const std::pair<const char*, const char*> labels[] = {
      {"CarColorLabel", "Цвет"},
      {"LapsCountLabel", "Число кругов"},
      {"RacersCountLabel", "Число соперников"},
      {"PlayerNameLabel", "Ваше имя"},
      {"PursuitLabel", "Полиция"},
  };
  for (auto& [name, text] : labels) {
    ASSERT_NE(scene.Find(name), nullptr) << name;
    EXPECT_EQ(scene.Find(name)->GetComponent<TextLabel>()->text, text);
  }
  EXPECT_EQ(menu->SelectText->GetComponent<RichTextLabel>()->text, "Выберите авто");
  EXPECT_EQ(scene.Find("ButtonExitText")->GetComponent<RichTextLabel>()->text, "Выход");
  // The caption is translated while the dropdown's options keep their English names. With nothing
  // stored the first option, "Red", is chosen.
  EXPECT_EQ(menu->ColorDropDown->GetComponent<Dropdown>()->CaptionLabel()->text, "Красный");
  // The subtitle names the car on show in the player's language.
  EXPECT_EQ(menu->SubtitleText->GetComponent<WorldTextLabel>()->text, "ВАЗ-2107");

  // Every label of the scene stands below a Localizer.
  std::vector<SceneObject*> localizers;
  // The Localizers are gathered first, because a label may come before its Localizer in the list
  // of objects.
  for (SceneObject* o : scene.AllObjects())
    if (o->GetComponent<Localizer>()) localizers.push_back(o);
  for (SceneObject* o : scene.AllObjects()) {
    if (!o->GetComponent<TextLabel>() && !o->GetComponent<RichTextLabel>() &&
        !o->GetComponent<WorldTextLabel>())
      continue;
    bool below = false;
    // One Localizer above the label is enough. It has to be an ancestor, since a Localizer leaves
    // the labels on its own object alone.
    for (SceneObject* l : localizers) below |= o->IsDescendantOf(l);
    EXPECT_TRUE(below) << o->Name();
  }
}

}  // namespace
}  // namespace gr
