/*
 * Runs the garage menu: the player picks a car, then a track, and the choices are handed to the
 * race. Start restores the stored choices into the widgets, fills the showroom tables and wires
 * the buttons; the handlers then move an index through the cars or the tracks, depending on the
 * mode, and point the camera at the matching showcase. The second press of OK copies the choices
 * into the static race settings, stores them for the next visit and loads the track's scene.
 * Widgets are looked up at each use, and one that is absent is skipped.
 */
#include "menu/menu_script.hpp"

#include <charconv>
#include <stdexcept>

#include "ads/ads.hpp"
#include "cars/car_painter.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {

namespace {

// Gives null both when the handle leads to no object and when the object lacks the component, so
// callers need a single test.
template <class T>
T* Widget(const Ref<SceneObject>& object) {
  SceneObject* o = object.Get();
  return o ? o->GetComponent<T>() : nullptr;
}

// The option's text, or nothing for an index outside the options.
std::optional<std::string> OptionText(const Dropdown& dropdown, int index) {
  if (index < 0 || static_cast<size_t>(index) >= dropdown.options.size()) return std::nullopt;
  return dropdown.options[static_cast<size_t>(index)];
}

const char* TrueFalse(bool on) { return on ? "True" : "False"; }

}  // namespace

// Accepts a text only when the whole of it is a number that fits an int: "12" gives 12 and "-1"
// gives -1, while "12 ", "+3", "3x" and 99999999999 give nothing. Start turns nothing into index
// 0.
std::optional<int> MenuScript::ParseDecimal(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A track without an entry makes at() throw, so a new track needs a name here as well as its
// places in the tables that Start fills.
const std::string& MenuScript::SceneNameOf(Track track) {
  static const std::map<Track, std::string> names = {
      {Track::RodnyeProstory, "SceneRodnyeProstory"},
      {Track::Desert, "SceneDesert"},
      {Track::Mountain, "SceneMountain"},
      {Track::SnowHills, "SceneSnowHills"},
      {Track::AmazingField, "SceneAmazingField"},
      {Track::Plato, "ScenePlato"},
      {Track::Kraya, "SceneKraya"},
      {Track::DistantTown, "SceneDistantTown"},
  };
  return names.at(track);
}

void MenuScript::Start() {
  Engine& engine = GetEngine();
  SettingsStore& store = engine.Settings();

  // 1. A race left while paused must not leave the showroom frozen.
  engine.SetTimeScale(1.0f);

  // 2-4. Dropdowns by stored option index; the dropdown clamps an index past its options.
  if (auto* colors = Widget<Dropdown>(ColorDropDown)) {
    // The caption shows the colour translated however it is chosen, also when the selection does
    // not change and no listener hears of it (the options keep the English names the painter reads).
    colors->captionText = [](const std::string& text) { return Localizer::GetTranslation(text); };
    // The caption translation is installed before this call, so that it is already in place when
    // the stored index is applied.
    colors->SetValue(ParseDecimal(store.Get(CarColorIndexKey)).value_or(0));
    TranslateColorCaption();
  }
  if (auto* laps = Widget<Dropdown>(LapCountDropDown))
    laps->SetValue(ParseDecimal(store.Get(LapsCountIndexKey)).value_or(0));
  if (auto* racers = Widget<Dropdown>(RacersCountDropDown))
    racers->SetValue(ParseDecimal(store.Get(RacersCountIndexKey)).value_or(0));

  // 5. Name.
  std::string name = store.Get(PlayerNameKey);
  if (name.empty()) name = "Player";
  // The race gets what the field holds: a stored name longer than the field allows is cut alike in
  // both, so the field, the next save and the results agree.
  if (auto* input = Widget<TextInput>(PlayerNameText)) {
    input->SetText(name);
    name = input->Text();
  }
  RaceManager::PlayerName = name;

  // 6. Pursuit: only the exact text "True" is on; the stored form is normalised.
  std::string pursuitText = store.Get(IsPursuitOnKey);
  if (pursuitText.empty()) pursuitText = "True";
  // The comparison is exact: a stored "true" or "1" counts as off and is written back as "False".
  const bool pursuitOn = pursuitText == "True";
  if (auto* toggle = Widget<Toggle>(PursuitToggle)) toggle->SetIsOn(pursuitOn);
  store.Set(IsPursuitOnKey, TrueFalse(pursuitOn));
  RaceManager::IsPursuitOn = pursuitOn;

  // 7. Showroom order.
  models = {CarModel::Vaz2107, CarModel::VazNiva, CarModel::Vaz21099, CarModel::Vaz2108, CarModel::Uaz469};
  // Runs parallel to models by position: index 1 is the VazNiva and its own colour is Red.
  // Reordering or extending one list means doing the same to the other, since PaintByDefaultColor
  // uses one index for both.
  defaultColors = {CarColor::Blue, CarColor::Red, CarColor::Magenta, CarColor::White, CarColor::Black};
  // Each model in the list above needs an entry here, because the button handlers and the first
  // FollowShowcase look it up with at(), which throws for a missing key. The same holds for the
  // tracks and their map below.
  modelTargetMap = {
      {CarModel::Vaz2107, Vaz2107}, {CarModel::VazNiva, Vaz21021}, {CarModel::Vaz21099, Vaz21099},
      {CarModel::Vaz2108, Vaz2108}, {CarModel::Uaz469, Uaz469},
  };
  tracks = {Track::RodnyeProstory, Track::Desert, Track::Mountain, Track::SnowHills,
            Track::AmazingField,   Track::Plato,  Track::Kraya,    Track::DistantTown};
  tracksTargetMap = {
      {Track::RodnyeProstory, Track1}, {Track::Desert, Track2},       {Track::Mountain, Track3},
      {Track::SnowHills, Track4},      {Track::AmazingField, Track5}, {Track::Plato, Track6},
      {Track::Kraya, Track7},          {Track::DistantTown, Track8},
  };

  // 8. First car on show.
  selectedCarIndex = 0;
  selectedTrackIndex = 0;
  // Must be set before the FollowShowcase call below, which does nothing without a camera.
  autoCam = Widget<FollowCamera>(CarCameraRig);
  mode = MenuMode::SelectCar;
  FollowShowcase(modelTargetMap.at(models[0]).Get());

  // 9. Diagnostics.
  Log::Write(store.Get("test"));
  if (SceneObject* o = GetScene().Find("ColorDropdown"))
    if (auto* d = o->GetComponent<Dropdown>()) Log::Write(d->SelectedText());

  // 10. Wiring, through a handle: a widget that outlives this menu must not call into a dead one.
  Ref<MenuScript> self(this);
  // Ties a button to a member function. The handle is resolved at each click, so a click after the
  // menu's end finds null and is dropped.
  auto wire = [&](const Ref<SceneObject>& object, void (MenuScript::*handler)()) {
    if (auto* button = Widget<Button>(object))
      button->AddListener([self, handler] {
        if (MenuScript* menu = self.Get()) (menu->*handler)();
      });
  };
  wire(ButtonNext, &MenuScript::OnClickNext);
  wire(ButtonPrev, &MenuScript::OnClickPrev);
  wire(ButtonOk, &MenuScript::OnClickOk);
  wire(ButtonExit, &MenuScript::OnClickExit);
  // This listener is added after the stored index was applied, so that change does not reach it;
  // the direct call in step 11 paints the first car instead. That call needs the models, their map
  // and the selected index, which are all set by now.
  auto* colors = Widget<Dropdown>(ColorDropDown);
  if (colors)
    colors->AddListener([self](int index) {
      if (MenuScript* menu = self.Get()) menu->OnColorChanged(index);
    });

  // 11. The first car takes the restored colour.
  if (colors) OnColorChanged(colors->Value());

  // 12.
  Log::Write("ShowStartMenuBanner");
  Log::Write("ShowStartMenuBanner ok");
}

// Steps forward through the list of the current mode and wraps at its end: with five cars, index 4
// becomes 5 and then 0. The mode does not change in here, so at most one of the two branches runs.
void MenuScript::OnClickNext() {
  Log::Write(TrueFalse(mode == MenuMode::SelectCar));
  if (mode == MenuMode::SelectRace) {
    selectedTrackIndex += 1;
    if (selectedTrackIndex >= static_cast<int>(tracks.size())) selectedTrackIndex = 0;
    FollowShowcase(tracksTargetMap.at(tracks[static_cast<size_t>(selectedTrackIndex)]).Get());
  }
  if (mode == MenuMode::SelectCar) {
    // Painting works on the car at selectedCarIndex, so this must come before the index moves: the
    // car being left gets its own colour back, and the next one then takes the colour chosen in
    // the dropdown.
    PaintByDefaultColor();
    Log::Write(std::to_string(selectedCarIndex));
    selectedCarIndex += 1;
    if (selectedCarIndex >= static_cast<int>(models.size())) selectedCarIndex = 0;
    PaintByColor();
    Log::Write("painted");
    FollowShowcase(modelTargetMap.at(models[static_cast<size_t>(selectedCarIndex)]).Get());
    Log::Write("autocam");
  }
}

void MenuScript::OnClickPrev() {
  if (mode == MenuMode::SelectRace) {
    selectedTrackIndex -= 1;
    // Stepping back from the first track goes to the last: with eight tracks, 0 becomes -1 and
    // then 7.
    if (selectedTrackIndex < 0) selectedTrackIndex = static_cast<int>(tracks.size()) - 1;
    FollowShowcase(tracksTargetMap.at(tracks[static_cast<size_t>(selectedTrackIndex)]).Get());
  }
  if (mode == MenuMode::SelectCar) {
    PaintByDefaultColor();
    selectedCarIndex -= 1;
    if (selectedCarIndex < 0) selectedCarIndex = static_cast<int>(models.size()) - 1;
    PaintByColor();
    FollowShowcase(modelTargetMap.at(models[static_cast<size_t>(selectedCarIndex)]).Get());
  }
}

// Serves two presses. The first only switches from cars to tracks and returns; the second gathers
// the choices, stores them and starts the race. The selected car index is left alone by the first
// press and so is still valid at the second.
void MenuScript::OnClickOk() {
  if (mode == MenuMode::SelectCar) {
    mode = MenuMode::SelectRace;
    FollowShowcase(tracksTargetMap.at(tracks[static_cast<size_t>(selectedTrackIndex)]).Get());
    if (auto* label = Widget<RichTextLabel>(SelectText))
      label->text = Localizer::GetTranslation("Select location");
    if (auto* label = Widget<RichTextLabel>(ButtonOkText)) label->text = "Go!";
    return;
  }
  if (mode != MenuMode::SelectRace) return;

  SettingsStore& store = GetEngine().Settings();
  const Track track = tracks[static_cast<size_t>(selectedTrackIndex)];
  const CarModel model = models[static_cast<size_t>(selectedCarIndex)];

  // A scene option that is not what its dropdown promises keeps the previous race setting
  // (logged) instead of stopping the race start; the option index is stored all the same.
  if (auto* colors = Widget<Dropdown>(ColorDropDown)) {
    const int index = colors->Value();
    const std::string text = OptionText(*colors, index).value_or("");
    // The lookup throws for an unknown name before the assignment takes place, which is how the
    // previous colour is kept.
    try {
      RaceManager::PlayerCarColor = CarPainter::GetCarColorByColorName(text);
    } catch (const std::out_of_range&) {
      Log::Write("colour option \"" + text + "\" is no colour name; the car colour stays as it was");
    }
    store.Set(CarColorIndexKey, std::to_string(index));
  }
  // Without a toggle in the scene, the value already held by the race settings is kept and stored
  // again.
  const bool pursuitOn = [&] {
    auto* toggle = Widget<Toggle>(PursuitToggle);
    return toggle ? toggle->IsOn() : RaceManager::IsPursuitOn;
  }();
  RaceManager::IsPursuitOn = pursuitOn;
  store.Set(IsPursuitOnKey, TrueFalse(pursuitOn));

  // The race gets the number written in the option, while the store gets the option's position. If
  // the option at index 2 reads "5", the setting becomes 5 and the key holds "2", which is what
  // Start later passes to SetValue.
  auto storeCount = [&](const Ref<SceneObject>& object, int32_t& setting, std::string_view key,
                        const char* what) {
    auto* dropdown = Widget<Dropdown>(object);
    if (!dropdown) return;
    const int index = dropdown->Value();
    const std::string text = OptionText(*dropdown, index).value_or("");
    if (auto value = ParseDecimal(text))
      setting = *value;
    else
      Log::Write(std::string(what) + " option \"" + text + "\" is no whole number; the setting stays " +
                 std::to_string(setting));
    store.Set(key, std::to_string(index));
  };
  storeCount(LapCountDropDown, RaceManager::LapCount, LapsCountIndexKey, "laps");
  storeCount(RacersCountDropDown, RaceManager::RacersCount, RacersCountIndexKey, "racers");

  auto* input = Widget<TextInput>(PlayerNameText);
  const std::string name = input ? input->Text() : RaceManager::PlayerName.value_or("");
  store.Set(PlayerNameKey, name);
  // Comes after the last Set, so the flush covers every choice stored above.
  store.Flush();
  RaceManager::PlayerName = name;

  // The race settings are static members, so they outlive this menu when the scene changes; they
  // are all written before LoadScene is called.
  RaceManager::PlayerCarModel = model;

  Ads::EnsureInitialised();

  if (auto* label = Widget<WorldTextLabel>(GameNameText)) label->text = "Loading...";
  if (auto* label = Widget<WorldTextLabel>(SubtitleText)) label->text.clear();

  GetEngine().LoadScene(SceneNameOf(track));
}

void MenuScript::OnClickExit() { GetEngine().Quit(); }

void MenuScript::OnClickPrivacyPolicy() { GetEngine().OpenUrl(std::string(PrivacyPolicyUrl)); }

// Called by the dropdown's listener and once directly from Start. It paints whichever car is
// selected at that moment, in either mode.
void MenuScript::OnColorChanged(int index) {
  auto* colors = Widget<Dropdown>(ColorDropDown);
  if (!colors) return;
  if (auto text = OptionText(*colors, index))
    PaintByColorName(*text);
  else
    Log::Write("colour option " + std::to_string(index) + " does not exist; nothing painted");
  TranslateColorCaption();
}

// SelectedCar returns null for an index outside models, so the lookups here run only with an index
// that models has; defaultColors must be at least as long.
void MenuScript::PaintByDefaultColor() {
  if (SceneObject* car = SelectedCar())
    CarPainter::Paint(models[static_cast<size_t>(selectedCarIndex)], *car,
                      defaultColors[static_cast<size_t>(selectedCarIndex)]);
}

void MenuScript::PaintByColor() {
  auto* colors = Widget<Dropdown>(ColorDropDown);
  if (!colors) return;
  if (auto text = OptionText(*colors, colors->Value())) PaintByColorName(*text);
}

// The car is the first child of its showcase: the camera follows the showcase, while the painter
// gets the child. Null comes back for an index out of range, a model without a map entry or a
// handle that leads to no object.
SceneObject* MenuScript::SelectedCar() const {
  if (selectedCarIndex < 0 || static_cast<size_t>(selectedCarIndex) >= models.size()) return nullptr;
  auto it = modelTargetMap.find(models[static_cast<size_t>(selectedCarIndex)]);
  if (it == modelTargetMap.end()) return nullptr;
  SceneObject* showcase = it->second.Get();
  return showcase ? showcase->Child(0) : nullptr;
}

// The name is resolved inside the try and the painting is done outside it, so an out_of_range
// thrown while painting is not mistaken for an unknown colour name.
void MenuScript::PaintByColorName(const std::string& name) {
  std::optional<CarColor> color;
  try {
    color = CarPainter::GetCarColorByColorName(name);
  } catch (const std::out_of_range&) {
    Log::Write("colour option \"" + name + "\" is no colour name; nothing painted");
    return;
  }
  if (SceneObject* car = SelectedCar())
    CarPainter::Paint(models[static_cast<size_t>(selectedCarIndex)], *car, *color);
}

// A null showcase is passed on to the camera as its target; only a missing camera makes this do
// nothing.
void MenuScript::FollowShowcase(SceneObject* showcase) {
  if (FollowCamera* camera = autoCam.Get()) camera->SetTarget(showcase);
}

// Translates whatever the caption shows now. Doing so twice does no harm: "Red" becomes "Красный",
// which is no key in the dictionary and so stays as it is.
void MenuScript::TranslateColorCaption() {
  auto* colors = Widget<Dropdown>(ColorDropDown);
  if (!colors) return;
  if (TextLabel* caption = colors->CaptionLabel()) caption->text = Localizer::GetTranslation(caption->text);
}

}  // namespace gr
