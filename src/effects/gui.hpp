// Gui: the showcase panel of the immediate-mode GUI. It names the current sky material and lets
// the user put one of `mats` on every object of `models`, step by step ("Prev"/"Next") or from
// two columns of buttons (list mode, switched by the "Toogle buttons" toggle).
#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

class Gui : public Component {
 public:
  /// The materials on offer; their names label the buttons.
  std::vector<MaterialPtr> mats;
  /// The objects whose renderer takes the chosen material.
  std::vector<Ref<SceneObject>> models;
  /// List mode (true) or step mode (false).
  bool toggle = false;
  /// Index into mats of the current choice.
  int currentSky = 0;

  /// Draws the panel and answers its clicks; with no materials the buttons change nothing.
  void OnGui() override;
  /// Puts mats[currentSky] on the renderer of every model, in order. Models that are gone or
  /// have no renderer, and a choice outside mats, are skipped.
  void ApplyMaterial();
};

}  // namespace gr
