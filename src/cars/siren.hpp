// Siren: pulses the blue (slot 3) and red (slot 4) lamps of a light bar in phase, on game time,
// with a 2 s period, updated every 10th frame.
#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class Siren : public Component {
 public:
  /// The object whose MeshRenderer holds the lamp materials.
  Ref<SceneObject> SirenObject;

  /// On frames whose count is a multiple of 10; a light bar with fewer than five material slots,
  /// or none at all, is left alone.
  void Update() override;

  /// Lamp intensity at game time `seconds`: the sRGB encoding of a 1 s rise and 1 s fall.
  static float Intensity(double seconds);

  static constexpr size_t BlueSlot = 3;
  static constexpr size_t RedSlot = 4;
};

}  // namespace gr
