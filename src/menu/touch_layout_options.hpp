// TouchLayoutOptions: the garage menu's two touch-control toggles (swap sides, auto-accelerate),
// restored from the settings store when the menu starts and written back when changed; the race
// start's flush makes them durable with the other choices.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class TouchLayoutOptions : public Component {
 public:
  /// Objects carrying a Toggle.
  Ref<SceneObject> SwapSidesToggle, AutoAccelerateToggle;
  void Start() override;
};

}  // namespace gr
