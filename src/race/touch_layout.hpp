// TouchLayout: the player's touch-control choices applied in a track scene — steering and pedals
// swapped between the bottom corners, and accelerating without a finger on the pedal. Stored
// under keys of their own in the settings store ("True" or "False", off when absent).
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class SettingsStore;

class TouchLayout : public Component {
 public:
  static constexpr const char* SwapSidesKey = "TouchSwapSides";
  static constexpr const char* AutoAccelerateKey = "TouchAutoAccelerate";
  static bool Read(const SettingsStore& store, const char* key);
  static void Write(SettingsStore& store, const char* key, bool on);
  /// Mirrors a widget's rectangle left to right (anchors, pivot and horizontal offset).
  static void Mirror(SceneObject& widget);

  Ref<SceneObject> accelButton, brakeButton, leftButton, rightButton;

  void Start() override;
  void Update() override;

 private:
  bool autoAccelerate_ = false;
  bool applied_ = false;
};

}  // namespace gr
