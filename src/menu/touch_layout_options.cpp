/*
 * Loads each stored touch option into its toggle and registers a listener that writes later
 * changes back under the same key.
 */
#include "menu/touch_layout_options.hpp"

#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/widgets.hpp"
#include "race/touch_layout.hpp"

namespace gr {

void TouchLayoutOptions::Start() {
  Engine& engine = GetEngine();
  auto bind = [&engine](const Ref<SceneObject>& object, const char* key) {
    SceneObject* o = object.Get();
    auto* toggle = o ? o->GetComponent<Toggle>() : nullptr;
    if (!toggle) return;
    // The stored value goes in without notifying and before this listener is added, so restoring a
    // choice does not write it back.
    toggle->SetIsOnWithoutNotify(TouchLayout::Read(engine.Settings(), key));
    Engine* e = &engine;  // the engine outlives every scene and its widgets
    toggle->AddListener([e, key](bool on) { TouchLayout::Write(e->Settings(), key, on); });
  };
  bind(SwapSidesToggle, TouchLayout::SwapSidesKey);
  bind(AutoAccelerateToggle, TouchLayout::AutoAccelerateKey);
}

}  // namespace gr
