// PlayerControlsHookup: gives the player's UserDriver the scene's four on-screen driving buttons.
// The car templates know no scene, and the race set-up makes the player's car at its start, so
// the hook-up waits for the race controller's Player and then wires it once.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class RaceManager;
class SceneObject;

class PlayerControlsHookup : public Component {
 public:
  /// The race controller whose Player gets the buttons.
  Ref<RaceManager> race;
  Ref<SceneObject> accelButton, brakeButton, leftButton, rightButton;

  void Update() override;
  bool Done() const { return done; }

 private:
  bool done = false;
};

}  // namespace gr
