/*
 * Applies the stored touch choices to a track scene. Start reads both settings and mirrors the
 * four buttons if the sides are swapped; Update retries each frame until the player's car has a
 * UserDriver, hands it the flag once and then does nothing more.
 */
#include "race/touch_layout.hpp"

#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {

// Only the exact text "True" counts as on.
bool TouchLayout::Read(const SettingsStore& store, const char* key) { return store.Get(key) == "True"; }

void TouchLayout::Write(SettingsStore& store, const char* key, bool on) {
  store.Set(key, on ? "True" : "False");
}

void TouchLayout::Mirror(SceneObject& widget) {
  auto* r = widget.GetComponent<UiRect>();
  if (!r) return;
  // Kept because the next line overwrites it: anchors 0.1 to 0.3 become 0.7 to 0.9, with the
  // minimum still the smaller.
  const float minX = r->anchorMin.x;
  r->anchorMin.x = 1.0f - r->anchorMax.x;
  r->anchorMax.x = 1.0f - minX;
  r->pivot.x = 1.0f - r->pivot.x;
  if (r->anchorMin.x == r->anchorMax.x) {
    r->offset.x = -r->offset.x;
  } else {
    std::swap(r->offset.x, r->size.x);  // stretched: the left and right insets trade places
  }
}

void TouchLayout::Start() {
  SettingsStore& store = GetEngine().Settings();
  autoAccelerate_ = Read(store, AutoAccelerateKey);
  // Mirroring twice restores the old layout, so this must run once per button.
  if (Read(store, SwapSidesKey))
    for (auto* ref : {&accelButton, &brakeButton, &leftButton, &rightButton})
      if (SceneObject* o = ref->Get()) Mirror(*o);
}

void TouchLayout::Update() {
  if (applied_) return;
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  SceneObject* player = race ? race->Player.Get() : nullptr;
  auto* driver = player ? player->GetComponent<UserDriver>() : nullptr;
  if (!driver) return;  // the set-up has not made the player's car yet
  driver->autoAccelerate = autoAccelerate_;
  applied_ = true;
}

}  // namespace gr
