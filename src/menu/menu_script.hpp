// MenuScript: the garage menu. Browses the cars (with a body colour), then the tracks; restores
// the player's last choices from the settings store, writes them back at the race start, hands
// the race settings to the track scene and loads it.
//
// Sections: stage; scene references; operations; private state.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class FollowCamera;
class Dropdown;

enum class MenuMode : int { SelectCar = 0, SelectRace = 1 };

class MenuScript : public Component {
 public:
  // --- scene references, wired by the menu scene (never reassigned here)
  Ref<SceneObject> ButtonNext, ButtonPrev, ButtonOk;
  /// The OK button's caption (a RichTextLabel); may be absent.
  Ref<SceneObject> ButtonOkText;
  Ref<SceneObject> ButtonExit;
  /// The stage prompt (a RichTextLabel, which may be absent).
  Ref<SceneObject> SelectText;
  /// Carries the TextInput of the player's display name.
  Ref<SceneObject> PlayerNameText;
  /// Carries the FollowCamera of the showroom.
  Ref<SceneObject> CarCameraRig;
  /// Showcase objects of the eight tracks, in Track order.
  Ref<SceneObject> Track1, Track2, Track3, Track4, Track5, Track6, Track7, Track8;
  /// Dropdowns whose options carry colour names, and decimal lap and racer counts.
  Ref<SceneObject> ColorDropDown;
  Ref<SceneObject> LapCountDropDown;
  Ref<SceneObject> RacersCountDropDown;
  /// Not read by any operation.
  Ref<SceneObject> PlayerNameTextbox;
  Ref<SceneObject> PursuitToggle;
  /// Showcase objects of the models; Vaz21021 is the VazNiva's. The first child is the painted car.
  Ref<SceneObject> Vaz2107, Vaz21099, Vaz21021, Vaz2108, Uaz469;
  /// Not read by any operation.
  MaterialPtr MaterialVaz2107, MaterialVaz21099, MaterialVaz21021, MaterialVaz2108, MaterialUaz469;
  /// World-space labels of the showroom; the first shows "Loading..." once the race starts.
  Ref<SceneObject> GameNameText;
  Ref<SceneObject> SubtitleText;

  // --- operations
  /// Restores the stored choices, builds the showroom order and wires the widgets.
  void Start() override;
  void Update() override {}
  /// Next car (SelectCar) or next track (SelectRace), wrapping round.
  void OnClickNext();
  /// Previous car or track, wrapping round.
  void OnClickPrev();
  /// SelectCar: on to the track stage. SelectRace: stores the choices and starts the race.
  void OnClickOk();
  /// Quits the application.
  void OnClickExit();
  /// Opens the privacy-policy address (empty in this build, so nothing opens).
  void OnClickPrivacyPolicy();
  /// Repaints the selected car in the colour of option `index` and translates the caption.
  void OnColorChanged(int index);
  /// Paints the selected car in its default colour.
  void PaintByDefaultColor();
  /// Paints the selected car in the colour selected in the colour dropdown.
  void PaintByColor();

  /// The persisted keys.
  static constexpr std::string_view CarColorIndexKey = "CarColorIndex";
  static constexpr std::string_view LapsCountIndexKey = "LapsCountIndex";
  static constexpr std::string_view RacersCountIndexKey = "RacersCountIndex";
  static constexpr std::string_view PlayerNameKey = "PlayerName";
  static constexpr std::string_view IsPursuitOnKey = "IsPursuitOn";
  static constexpr std::string_view PrivacyPolicyUrl = "";

  /// `text` as a whole decimal integer (optional minus sign, digits only, in range), else nothing.
  static std::optional<int> ParseDecimal(std::string_view text);
  /// Scene name of each track.
  static const std::string& SceneNameOf(Track track);

  // read-only views for tests and the automation
  MenuMode Mode() const { return mode; }
  int SelectedCarIndex() const { return selectedCarIndex; }
  int SelectedTrackIndex() const { return selectedTrackIndex; }
  const std::vector<CarModel>& Models() const { return models; }
  const std::vector<Track>& Tracks() const { return tracks; }

 private:
  /// The car on show of the selected model (its showcase object's first child), or nullptr.
  SceneObject* SelectedCar() const;
  /// Paints the selected car by a colour option's text; an option that is no colour name paints
  /// nothing (logged), so a mistyped scene option never stops the menu.
  void PaintByColorName(const std::string& name);
  void FollowShowcase(SceneObject* showcase);
  void TranslateColorCaption();

  MenuMode mode = MenuMode::SelectCar;
  std::vector<CarModel> models;
  std::vector<CarColor> defaultColors;
  std::map<CarModel, Ref<SceneObject>> modelTargetMap;
  std::vector<Track> tracks;
  std::map<Track, Ref<SceneObject>> tracksTargetMap;
  int selectedCarIndex = 0;
  int selectedTrackIndex = 0;
  Ref<FollowCamera> autoCam;
};

}  // namespace gr
