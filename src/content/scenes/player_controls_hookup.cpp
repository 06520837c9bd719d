/*
 * Polls every frame until the race controller has a player object, then copies the four button
 * references into its UserDriver. A player without that component also ends the polling.
 */
#include "content/scenes/player_controls_hookup.hpp"

#include "platform/scene_object.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "race/race_manager.hpp"

namespace gr {

void PlayerControlsHookup::Update() {
  if (done) return;
  RaceManager* manager = race.Get();
  if (!manager) return;
  SceneObject* player = manager->Player.Get();
  if (!player) return;
  if (auto* driver = player->GetComponent<UserDriver>()) {
    driver->accelButton = accelButton;
    driver->brakeButton = brakeButton;
    driver->leftButton = leftButton;
    driver->rightButton = rightButton;
  }
  done = true;
}

}  // namespace gr
