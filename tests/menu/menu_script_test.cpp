// The garage menu on a small showroom: restored choices, browsing, repainting, race start.
#include "menu/menu_script.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "ads/ads.hpp"
#include "cars/car_painter.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// The first body part of each model's paint rules and one of its painted slots.
struct PaintedPart {
  // The object under the showroom car that holds the model's parts.
  const char* root;
  const char* part;
  // Index into the part's material list, counted from 0.
  size_t slot;
};
// Car builds its objects from this table and PaintOf looks them up through it. The names and slots
// have to agree with the painter's rules: a part the painter does not know would stay "primer" in
// all tests.
const std::map<CarModel, PaintedPart> kParts = {
    {CarModel::Vaz2107, {"VAZ2107", "door_lf_ok", 6}},
    {CarModel::Vaz21099, {"Car VAZ 21099 N050810", "VAZ 21099", 0}},
    {CarModel::VazNiva, {"Vaz21021", "Car", 1}},
    {CarModel::Vaz2108, {"Lada_2108_Sport", "VAZ_2108_BODY_LODA", 1}},
    {CarModel::Uaz469, {"UAZ469Model", "UAZ469Body", 0}},
};
// Appended to "Material" these give the names the materials are registered under, such as
// "MaterialRed".
const char* kColorNames[] = {"Red", "Blue", "Magenta", "White", "Black", "Green"};

// Builds a menu with all its references but only one painted part for each car. The settings live
// in a real file, so a test can open it a second time and see what was written out.
class MenuScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time from sharing a file.
    settingsPath = (std::filesystem::temp_directory_path() /
                    ("gr_menu_test_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                       .string();
    // A file left by an earlier run with the same process id would bring stored choices into a
    // test that expects none.
    std::filesystem::remove(settingsPath);
    EngineOptions options;
    options.settingsPath = settingsPath;
    engine = std::make_unique<Engine>(options);
    // All six materials have the same white colour; the tests tell them apart by name.
    for (const char* name : kColorNames)
      Resources::RegisterMaterial(std::string("Material") + name,
                                  MakeMaterial(std::string("Material") + name, {1, 1, 1, 1}));
    // The race settings and the localizer are static, so values from an earlier test have to go
    // before the menu starts.
    RaceManager::ResetStaticPart();
    Localizer::dictionary.reset();
    Localizer::currentLanguage.reset();
    // The builder runs again on every load and sets menu, camera, tracks and cars anew. Pointers
    // taken from an earlier load must not be used after it.
    engine->RegisterScene("Menu", [this](Scene& s) { Build(s); });
    // Empty scenes under the names of the eight tracks, so that starting a race has something to
    // load.
    for (const char* track : {"SceneRodnyeProstory", "SceneDesert", "SceneMountain", "SceneSnowHills",
                              "SceneAmazingField", "ScenePlato", "SceneKraya", "SceneDistantTown"})
      engine->RegisterScene(track, [](Scene&) {});
    engine->AddFrameListener([this](Engine&, double) {
      // The step is taken out before it runs, so it runs in one frame only, and a step could set a
      // new one for the next frame.
      if (auto step = std::exchange(inFrame, nullptr)) step();
    });
    Log::Clear();
  }
  void TearDown() override {
    // The engine goes first, as it works on the settings file that is removed next.
    engine.reset();
    std::filesystem::remove(settingsPath);
  }

  SceneObject* Car(Scene& s, CarModel model, SceneObject* showcase) {
    SceneObject* car = s.CreateObject("ShowroomCar", showcase);
    SceneObject* root = s.CreateObject(kParts.at(model).root, car);
    SceneObject* part = s.CreateObject(kParts.at(model).part, root);
    // All slots start with the same material, so a slot that still reads "primer" was not painted.
    // The list must be longer than the highest slot in kParts, which is 6.
    std::vector<MaterialPtr> slots(27, MakeMaterial("primer", {0.5f, 0.5f, 0.5f, 1}));
    part->AddComponent<MeshRenderer>(nullptr, slots);
    return car;
  }

  // Wires the menu's fields by hand. Tests that need a faulty menu call this from a scene of their
  // own and then take away or change single pieces.
  void Build(Scene& s) {
    SceneObject* o = s.CreateObject("Menu");
    menu = o->AddComponent<MenuScript>();
    auto button = [&](const char* name) {
      SceneObject* b = s.CreateObject(name);
      b->AddComponent<Button>();
      return b;
    };
    menu->ButtonNext = button("ButtonNext");
    menu->ButtonPrev = button("ButtonPrev");
    menu->ButtonOk = button("ButtonOk");
    menu->ButtonExit = button("ButtonExit");
    menu->ButtonOkText = s.CreateObject("ButtonOkText", menu->ButtonOk.Get());
    menu->ButtonOkText->AddComponent<RichTextLabel>("OK");
    menu->SelectText = s.CreateObject("SelectText");
    menu->SelectText->AddComponent<RichTextLabel>("Select your car");
    menu->PlayerNameText = s.CreateObject("PlayerNameInput");
    menu->PlayerNameText->AddComponent<TextInput>();
    menu->CarCameraRig = s.CreateObject("CarCameraRig");
    camera = menu->CarCameraRig->AddComponent<FollowCamera>();
    Ref<SceneObject>* trackFields[] = {&menu->Track1, &menu->Track2, &menu->Track3, &menu->Track4,
                                       &menu->Track5, &menu->Track6, &menu->Track7, &menu->Track8};
    // Keeps each track object twice: in the menu's field and as a plain pointer with which the
    // camera's target is compared.
    for (int i = 0; i < 8; ++i) *trackFields[i] = tracks[i] = s.CreateObject("Track" + std::to_string(i + 1));
    auto dropdown = [&](const char* name, std::vector<std::string> options) {
      SceneObject* d = s.CreateObject(name);
      auto* dd = d->AddComponent<Dropdown>();
      dd->options = std::move(options);
      SceneObject* caption = s.CreateObject("Label", d);
      caption->AddComponent<TextLabel>();
      // The caption is a child object with a text label; the colour tests read the chosen option's
      // name from it.
      dd->caption = caption;
      return d;
    };
    // Read at load time, so a test that wants other colours has to change colorOptions before it
    // loads the scene.
    menu->ColorDropDown = dropdown("ColorDropdown", colorOptions);
    menu->LapCountDropDown = dropdown("LapCountDropdown", {"1", "2", "3", "5", "10"});
    menu->RacersCountDropDown = dropdown("RacersCountDropdown", {"1", "2", "4", "6", "8", "12"});
    menu->PursuitToggle = s.CreateObject("PursuitToggle");
    menu->PursuitToggle->AddComponent<Toggle>();
    std::pair<Ref<SceneObject>*, CarModel> showcases[] = {{&menu->Vaz2107, CarModel::Vaz2107},
                                                          {&menu->Vaz21021, CarModel::VazNiva},
                                                          {&menu->Vaz21099, CarModel::Vaz21099},
                                                          {&menu->Vaz2108, CarModel::Vaz2108},
                                                          {&menu->Uaz469, CarModel::Uaz469}};
    for (auto& [field, model] : showcases) {
      SceneObject* showcase = s.CreateObject("Showcase");
      *field = showcase;
      // Remembers the car by model, so PaintOf can find it without going through the menu's
      // fields.
      cars[model] = Car(s, model, showcase);
    }
    menu->GameNameText = s.CreateObject("GameNameText");
    menu->GameNameText->AddComponent<WorldTextLabel>("Garage Racer");
    menu->SubtitleText = s.CreateObject("SubtitleText");
    menu->SubtitleText->AddComponent<WorldTextLabel>("Soviet classics");
  }

  // Loads the menu and runs its start-up.
  void StartMenu() {
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
    engine->RunFrames(1);
  }

  // Runs `step` inside the next frame, as the UI layer's clicks are: a scene change waits for the
  // frame's end.
  void InFrame(std::function<void()> step) {
    // The listener added in SetUp picks the step up during the single frame run here, so it has
    // been carried out when this returns.
    inFrame = std::move(step);
    engine->RunFrames(1);
  }

  // The colour name in the painted slot of a model's car on show.
  std::string PaintOf(CarModel model) {
    const PaintedPart& p = kParts.at(model);
    // Follows the same path of names by which Car built the part, then reads the slot that kParts
    // gives for the model.
    auto* renderer = cars.at(model)->FindChild(p.root)->FindChild(p.part)->GetComponent<MeshRenderer>();
    return renderer->Materials()[p.slot]->name;
  }

  // Gives the component of type T on a menu object. Both the reference and the component must
  // exist, since the result is dereferenced without a check.
  template <class T>
  T& W(const Ref<SceneObject>& o) {
    return *o->GetComponent<T>();
  }

  std::string settingsPath;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> colorOptions{"Red", "Blue", "Magenta", "White", "Black", "Green"};
  MenuScript* menu = nullptr;
  FollowCamera* camera = nullptr;
  SceneObject* tracks[8] = {};
  std::map<CarModel, SceneObject*> cars;
  std::function<void()> inFrame;
};

TEST_F(MenuScriptTest, FirstRunSelectsFirstOptionsAndStoresPursuitOn) {
  // Time stands still before the menu loads, and start-up has to set it going again.
  engine->SetTimeScale(0.0f);
  StartMenu();
  EXPECT_EQ(engine->TimeScale(), 1.0f);
  EXPECT_EQ(W<Dropdown>(menu->ColorDropDown).Value(), 0);
  EXPECT_EQ(W<Dropdown>(menu->LapCountDropDown).Value(), 0);
  EXPECT_EQ(W<Dropdown>(menu->RacersCountDropDown).Value(), 0);
  EXPECT_EQ(W<TextInput>(menu->PlayerNameText).Text(), "Player");
  EXPECT_EQ(RaceManager::PlayerName, "Player");
  EXPECT_TRUE(W<Toggle>(menu->PursuitToggle).IsOn());
  EXPECT_TRUE(RaceManager::IsPursuitOn);
  // With nothing stored, pursuit counts as on, and that choice is written back at once rather than
  // at the race start.
  EXPECT_EQ(engine->Settings().Get("IsPursuitOn"), "True");
  EXPECT_EQ(menu->Mode(), MenuMode::SelectCar);
  EXPECT_EQ(camera->Target(), menu->Vaz2107.Get());
  // Only the first car is painted, in the restored colour; the others keep their scene paint.
  EXPECT_EQ(PaintOf(CarModel::Vaz2107), "MaterialRed");
  EXPECT_EQ(PaintOf(CarModel::VazNiva), "primer");
}

TEST_F(MenuScriptTest, StoredValuesAreRestored) {
  // The first three fields go into the settings, the others are what has to come out of them.
  struct Case {
    std::string colorIndex, pursuit, name;
    int colorValue;
    bool pursuitOn;
    std::string storedPursuit, shownName;
  };
  // A colour index that is no plain number gives 0, and a number out of range is clamped: "99"
  // becomes 5, the last of six colours, and "-1" becomes 0. For pursuit an empty text means on;
  // otherwise only the exact "True" does, so "true" and "True " turn it off. The stored text is
  // then rewritten as "True" or "False".
  const Case cases[] = {
      {"abc", "", "", 0, true, "True", "Player"},     {"99", "False", "Иван", 5, false, "False", "Иван"},
      {"2", "true", "Bob", 2, false, "False", "Bob"}, {"-1", "True", "", 0, true, "True", "Player"},
      {" 2", "TRUE", "x", 0, false, "False", "x"},    {"2x", "yes", "y", 0, false, "False", "y"},
      {"4", "True ", "z", 4, false, "False", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("CarColorIndex=\"" + c.colorIndex + "\" IsPursuitOn=\"" + c.pursuit + "\"");
    engine->Settings().Set("CarColorIndex", c.colorIndex);
    engine->Settings().Set("IsPursuitOn", c.pursuit);
    engine->Settings().Set("PlayerName", c.name);
    // Each case loads the menu again in the same engine, so the settings must be set before this
    // call.
    StartMenu();
    EXPECT_EQ(W<Dropdown>(menu->ColorDropDown).Value(), c.colorValue);
    EXPECT_EQ(W<Toggle>(menu->PursuitToggle).IsOn(), c.pursuitOn);
    EXPECT_EQ(RaceManager::IsPursuitOn, c.pursuitOn);
    EXPECT_EQ(engine->Settings().Get("IsPursuitOn"), c.storedPursuit);
    EXPECT_EQ(W<TextInput>(menu->PlayerNameText).Text(), c.shownName);
    // The car takes the colour of the corrected index, not of the stored text: "99" paints it
    // "MaterialGreen".
    EXPECT_EQ(PaintOf(CarModel::Vaz2107), "Material" + colorOptions[static_cast<size_t>(c.colorValue)]);
  }
}

TEST_F(MenuScriptTest, LapsAndRacersIndicesAreRestoredAndClamped) {
  // These settings are positions in the lists, not counts: "3" picks the fourth lap option, which
  // reads "5". There are six racer options, so 99 is clamped to 5.
  engine->Settings().Set("LapsCountIndex", "3");
  engine->Settings().Set("RacersCountIndex", "99");
  StartMenu();
  EXPECT_EQ(W<Dropdown>(menu->LapCountDropDown).Value(), 3);
  EXPECT_EQ(W<Dropdown>(menu->RacersCountDropDown).Value(), 5);
}

TEST_F(MenuScriptTest, StartUpLogsInOrder) {
  engine->Settings().Set("CarColorIndex", "1");
  StartMenu();
  const auto& lines = Log::Lines();
  auto banner = std::find(lines.begin(), lines.end(), "ShowStartMenuBanner");
  ASSERT_NE(banner, lines.end());
  // Makes sure that two lines stand before the banner's, since the next checks step back by that
  // many.
  ASSERT_GE(banner - lines.begin(), 2);
  EXPECT_EQ(*(banner - 2), "");
  EXPECT_EQ(*(banner - 1), "Blue");
  ASSERT_NE(banner + 1, lines.end());
  EXPECT_EQ(*(banner + 1), "ShowStartMenuBanner ok");
}

TEST_F(MenuScriptTest, CaptionShowsTheTranslatedColour) {
  // The language has to be set after SetUp, which clears it, and before the menu starts, which
  // already shows the caption.
  Localizer::InitializeDictionary();
  Localizer::currentLanguage = "ru";
  engine->Settings().Set("CarColorIndex", "5");
  StartMenu();
  auto& colors = W<Dropdown>(menu->ColorDropDown);
  EXPECT_EQ(colors.CaptionLabel()->text, "Зеленый");
  // The options keep their English names, which the painter accepts.
  colors.SetValue(2);
  EXPECT_EQ(colors.CaptionLabel()->text, "Фиолетовый");
  EXPECT_EQ(colors.options[2], "Magenta");
  EXPECT_EQ(PaintOf(CarModel::Vaz2107), "MaterialMagenta");
  // Picking the colour that is already chosen changes nothing and keeps the caption in Russian,
  // and so does any other refresh of the caption.
  colors.SetValue(2);
  EXPECT_EQ(colors.CaptionLabel()->text, "Фиолетовый");
  colors.SetValueWithoutNotify(1);
  EXPECT_EQ(colors.CaptionLabel()->text, "Синий");
  colors.RefreshCaption();
  EXPECT_EQ(colors.CaptionLabel()->text, "Синий");
}

TEST_F(MenuScriptTest, NextAndPrevWrapRoundTheCars) {
  StartMenu();
  // Paints the car on show, Vaz2107, green, so that its return to blue below can be seen.
  W<Dropdown>(menu->ColorDropDown).SetValue(5);  // Green
  Log::Clear();
  W<Button>(menu->ButtonNext).Click();
  EXPECT_EQ(menu->SelectedCarIndex(), 1);
  EXPECT_EQ(camera->Target(), menu->Vaz21021.Get());
  // Only the lines of this one click are in the log, as it was cleared just before. The same check
  // after ButtonPrev expects an empty log.
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"True", "0", "painted", "autocam"}));
  // Leaving a car gives it back its default colour; the new one takes the dropdown's.
  EXPECT_EQ(PaintOf(CarModel::Vaz2107), "MaterialBlue");
  EXPECT_EQ(PaintOf(CarModel::VazNiva), "MaterialGreen");
  W<Button>(menu->ButtonNext).Click();
  EXPECT_EQ(PaintOf(CarModel::VazNiva), "MaterialRed");
  // Two clicks lead from index 2 to 4, the last of the five cars; the next one wraps to 0.
  for (int i = 0; i < 2; ++i) W<Button>(menu->ButtonNext).Click();
  EXPECT_EQ(menu->SelectedCarIndex(), 4);
  EXPECT_EQ(PaintOf(CarModel::Uaz469), "MaterialGreen");
  W<Button>(menu->ButtonNext).Click();
  EXPECT_EQ(menu->SelectedCarIndex(), 0);
  EXPECT_EQ(PaintOf(CarModel::Uaz469), "MaterialBlack");
  EXPECT_EQ(camera->Target(), menu->Vaz2107.Get());

  Log::Clear();
  // From index 0 one step back wraps to 4. The car that is left gets its default colour here as
  // well.
  W<Button>(menu->ButtonPrev).Click();
  EXPECT_TRUE(Log::Lines().empty());
  EXPECT_EQ(menu->SelectedCarIndex(), 4);
  EXPECT_EQ(camera->Target(), menu->Uaz469.Get());
  EXPECT_EQ(PaintOf(CarModel::Vaz2107), "MaterialBlue");
  EXPECT_EQ(PaintOf(CarModel::Uaz469), "MaterialGreen");
  W<Button>(menu->ButtonPrev).Click();
  EXPECT_EQ(menu->SelectedCarIndex(), 3);
  EXPECT_EQ(PaintOf(CarModel::Uaz469), "MaterialBlack");
}

TEST_F(MenuScriptTest, OkSwitchesToTracksWhichWrapRound) {
  Localizer::InitializeDictionary();
  Localizer::currentLanguage = "ru";
  StartMenu();
  // Picks a car other than the first, so the last check would notice if browsing tracks moved the
  // car index or set it back to 0.
  W<Button>(menu->ButtonNext).Click();  // VazNiva
  W<Button>(menu->ButtonOk).Click();
  EXPECT_EQ(menu->Mode(), MenuMode::SelectRace);
  EXPECT_EQ(camera->Target(), tracks[0]);
  EXPECT_EQ(W<RichTextLabel>(menu->SelectText).text, "Выберите трассу");
  // "Go!" is no key of the dictionary, so it stays as it is beside the translated heading.
  EXPECT_EQ(W<RichTextLabel>(menu->ButtonOkText).text, "Go!");

  Log::Clear();
  // There are eight tracks, so one step back from 0 gives 7, and one step on returns to 0.
  W<Button>(menu->ButtonPrev).Click();
  EXPECT_EQ(menu->SelectedTrackIndex(), 7);
  EXPECT_EQ(camera->Target(), tracks[7]);
  W<Button>(menu->ButtonNext).Click();
  EXPECT_EQ(menu->SelectedTrackIndex(), 0);
  EXPECT_EQ(camera->Target(), tracks[0]);
  EXPECT_EQ(Log::Lines(), std::vector<std::string>{"False"});
  // Browsing tracks leaves the chosen car alone.
  EXPECT_EQ(menu->SelectedCarIndex(), 1);
}

TEST_F(MenuScriptTest, MissingCaptionsAreSkipped) {
  engine->RegisterScene("Bare", [this](Scene& s) {
    Build(s);
    // The two captions are missing in different ways: here the reference itself is empty, below
    // the object is there but has no label.
    menu->ButtonOkText = nullptr;
    menu->SelectText->RemoveComponent<RichTextLabel>();
  });
  ASSERT_TRUE(engine->LoadSceneNow("Bare"));
  engine->RunFrames(1);
  menu->OnClickOk();
  EXPECT_EQ(menu->Mode(), MenuMode::SelectRace);
}

TEST_F(MenuScriptTest, ColourChangeInTrackStageRepaintsTheCar) {
  StartMenu();
  W<Button>(menu->ButtonNext).Click();  // VazNiva, painted Red (option 0)
  W<Button>(menu->ButtonOk).Click();
  W<Dropdown>(menu->ColorDropDown).SetValue(3);
  EXPECT_EQ(PaintOf(CarModel::VazNiva), "MaterialWhite");
  // The repaint must not pull the camera back to the car while the player is choosing a track.
  EXPECT_EQ(camera->Target(), tracks[0]);
}

TEST_F(MenuScriptTest, RaceStartStoresIndicesFlushesAndLoadsTheTrack) {
  StartMenu();
  // The comments beside these lines give the option's text, which is what the race gets. The
  // settings keep the index: "2" laps is stored as "1" and "6" racers as "3".
  W<Dropdown>(menu->ColorDropDown).SetValue(2);        // Magenta
  W<Dropdown>(menu->LapCountDropDown).SetValue(1);     // "2"
  W<Dropdown>(menu->RacersCountDropDown).SetValue(3);  // "6"
  W<TextInput>(menu->PlayerNameText).SetText("Иван");
  W<Toggle>(menu->PursuitToggle).SetIsOn(false);
  for (int i = 0; i < 2; ++i) W<Button>(menu->ButtonNext).Click();  // Vaz21099
  W<Button>(menu->ButtonOk).Click();
  W<Button>(menu->ButtonNext).Click();  // Desert
  std::string title, subtitle;
  // The titles are read inside the frame because the menu's scene is replaced when the frame ends,
  // and its labels go with it.
  InFrame([&] {
    W<Button>(menu->ButtonOk).Click();
    title = W<WorldTextLabel>(menu->GameNameText).text;
    subtitle = W<WorldTextLabel>(menu->SubtitleText).text;
  });
  EXPECT_EQ(engine->CurrentScene()->Name(), "SceneDesert");

  EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Magenta);
  EXPECT_EQ(RaceManager::PlayerCarModel, CarModel::Vaz21099);
  EXPECT_EQ(RaceManager::LapCount, 2);
  EXPECT_EQ(RaceManager::RacersCount, 6);
  EXPECT_EQ(RaceManager::PlayerName, "Иван");
  EXPECT_FALSE(RaceManager::IsPursuitOn);
  EXPECT_TRUE(Ads::Initialised());
  EXPECT_EQ(title, "Loading...");
  EXPECT_EQ(subtitle, "");

  // Flushed: a second store on the same file reads the choices.
  SettingsStore reopened(settingsPath);
  EXPECT_EQ(reopened.Get("CarColorIndex"), "2");
  EXPECT_EQ(reopened.Get("LapsCountIndex"), "1");
  EXPECT_EQ(reopened.Get("RacersCountIndex"), "3");
  EXPECT_EQ(reopened.Get("PlayerName"), "Иван");
  EXPECT_EQ(reopened.Get("IsPursuitOn"), "False");
}

// The field counts characters, not bytes, and the race gets what the field shows.
TEST_F(MenuScriptTest, NamesAreKeptByCharactersAndTheFieldAndTheRaceAgree) {
  const std::string pushkin = "Александр Сергеевич Пушкин";     // 26 characters, 49 bytes
  const std::string longer = pushkin + " и Наталья Гончарова";  // 46 characters
  const std::string cut = "Александр Сергеевич Пушкин и Нат";   // its first 32
  // The limit lies at 32 characters. The first name has 26 and is kept whole although it takes 49
  // bytes; the second has 46 and loses its last 14.
  for (auto [stored, shown] : {std::pair{pushkin, pushkin}, std::pair{longer, cut}}) {
    SCOPED_TRACE(stored);
    engine->Settings().Set("PlayerName", stored);
    StartMenu();
    EXPECT_EQ(W<TextInput>(menu->PlayerNameText).Text(), shown);
    EXPECT_EQ(RaceManager::PlayerName, shown);
    // The first OK only moves on to the tracks; the second, inside a frame, starts the race.
    menu->OnClickOk();
    InFrame([&] { menu->OnClickOk(); });
    EXPECT_EQ(RaceManager::PlayerName, shown);
    // The shortened name also replaces the long one in the settings.
    EXPECT_EQ(engine->Settings().Get("PlayerName"), shown);
  }
}

TEST_F(MenuScriptTest, EmptyNameRacesNamelessAndComesBackAsPlayer) {
  StartMenu();
  W<TextInput>(menu->PlayerNameText).SetText("");
  menu->OnClickOk();
  // Called outside a frame, this changes the scene at once, as the check of the scene's name shows
  // without another frame. The menu pointer is not used again until StartMenu has built a new one.
  menu->OnClickOk();
  EXPECT_EQ(RaceManager::PlayerName, "");
  // An empty name is stored as such, not left out. It is at the next start of the menu that an
  // empty name becomes "Player".
  EXPECT_TRUE(engine->Settings().Has("PlayerName"));
  EXPECT_EQ(engine->Settings().Get("PlayerName"), "");
  EXPECT_EQ(engine->CurrentScene()->Name(), "SceneRodnyeProstory");
  StartMenu();
  EXPECT_EQ(W<TextInput>(menu->PlayerNameText).Text(), "Player");
}

TEST_F(MenuScriptTest, OptionsThatAreNotWhatTheyPromiseKeepThePreviousSettings) {
  // Has to come before the load, since Build copies the list into the dropdown. "Purple" is an
  // option the painter has no colour for.
  colorOptions = {"Red", "Purple"};
  engine->RegisterScene("Odd", [this](Scene& s) {
    Build(s);
    menu->LapCountDropDown->GetComponent<Dropdown>()->options = {"three", "2"};
  });
  ASSERT_TRUE(engine->LoadSceneNow("Odd"));
  engine->RunFrames(1);
  // Set after start-up, to values the menu's options could not give here, so they survive only if
  // the race start leaves them alone.
  RaceManager::PlayerCarColor = CarColor::Green;
  RaceManager::LapCount = 4;
  W<Dropdown>(menu->ColorDropDown).SetValue(1);
  EXPECT_EQ(PaintOf(CarModel::Vaz2107), "MaterialRed");  // not repainted
  W<Button>(menu->ButtonNext).Click();                   // no crash painting by "Purple"
  menu->OnClickOk();
  menu->OnClickOk();
  EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Green);
  EXPECT_EQ(RaceManager::LapCount, 4);
  // The indices are stored even though the options' texts were refused: they tell which option was
  // chosen, not what it means.
  EXPECT_EQ(engine->Settings().Get("CarColorIndex"), "1");
  EXPECT_EQ(engine->Settings().Get("LapsCountIndex"), "0");
  EXPECT_TRUE(Log::Contains("colour option \"Purple\" is no colour name; the car colour stays as it was"));
}

TEST_F(MenuScriptTest, ExitQuitsAndPrivacyPolicyOpensNothing) {
  StartMenu();
  menu->OnClickPrivacyPolicy();
  // Opening the privacy policy must not end the game; checked before the exit button, which sets
  // the same flag.
  EXPECT_FALSE(engine->QuitRequested());
  W<Button>(menu->ButtonExit).Click();
  EXPECT_TRUE(engine->QuitRequested());
}

// The whole text has to be a number: digits with at most a minus in front. Spaces, a plus sign, a
// fraction or a hexadecimal prefix make it fail, and so does 99999999999, which is too large for a
// 32-bit integer. Failure gives nullopt, so it can't be mistaken for a valid 0.
TEST(MenuScriptParse, DecimalIntegersOnly) {
  EXPECT_EQ(MenuScript::ParseDecimal("0"), 0);
  EXPECT_EQ(MenuScript::ParseDecimal("12"), 12);
  EXPECT_EQ(MenuScript::ParseDecimal("-3"), -3);
  for (const char* bad : {"", "abc", " 1", "1 ", "+1", "1.5", "0x10", "99999999999"})
    EXPECT_EQ(MenuScript::ParseDecimal(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace gr
