// ShowroomDirector: stages the garage around the menu. It lays the widgets, the camera and the
// two world labels out for the window's shape (ShowroomLayout), shows only the chosen car on the
// turntable and the chosen track on the map table, frames the camera on the stage the menu is
// in, names the car or track under the title in the player's language, and turns the turntable.
// It only reads the menu's state; the menu's own behaviour is untouched.
#pragma once

#include <string>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class MenuScript;
class SceneObject;
struct ShowroomLayout;

/// The name a car model goes by in the showroom ("VAZ-2107"), an English dictionary key.
const char* ShowroomCarName(CarModel model);

class ShowroomDirector : public Component {
 public:
  Ref<MenuScript> menu;
  /// The canvas whose widgets are laid out by name (ButtonOk, CarPanel, ...).
  Ref<SceneObject> canvas;
  /// The turning top of the turntable.
  Ref<SceneObject> turntable;
  /// The dictionary keys of the tracks' names, in the menu's track order.
  std::vector<std::string> trackTitles;
  /// Degrees a second.
  float turnSpeed = 9.0f;
  /// Yaw of a car on the turntable at rest: a three-quarter view from the front.
  float restYaw = 215.0f;

  void Start() override;
  void Update() override;

  /// Lays the showroom out for a screen of `width` x `height` pixels now.
  void ApplyLayout(int width, int height);

 private:
  void ShowSelection();
  std::string Caption() const;

  int width_ = 0, height_ = 0;
  float turned_ = 0.0f;
  std::string caption_;
  std::string title_;
  bool stageIsTrack_ = false;
  float carDistance_ = 0, carHeight_ = 0, carLook_ = 0, trackDistance_ = 0, trackHeight_ = 0, trackLook_ = 0;
};

}  // namespace gr
