/*
 * Draws the sky picker anew on each GUI call and handles its clicks in the same pass. The value
 * the toggle returns picks the layout at once: two columns of material buttons, or a pair that
 * steps through the list and wraps at its ends. Both layouts write the choice to currentSky and
 * then call ApplyMaterial, which hands it to the models.
 */
#include "effects/gui.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/mesh.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kButtonTint{1.0f, 0.75f, 0.5f, 1.0f};

PixelRect Rect(int x, int y, int w, int h) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

void Gui::OnGui() {
  ImmediateGui& gui = GetEngine().Gui();
  const int w = gui.ScreenWidth();
  const int h = gui.ScreenHeight();
  const int count = static_cast<int>(mats.size());
  auto name = [&](int i) -> std::string {
    // An index out of range or an empty slot gives an empty caption, so the label and buttons can
    // still be drawn.
    if (i < 0 || i >= count || !mats[static_cast<size_t>(i)]) return {};
    return mats[static_cast<size_t>(i)]->name;
  };

  gui.SetColor(kWhite);
  gui.Label(Rect(w / 2 - 75, 10, 200, 30), "Skysphere : " + name(currentSky));
  toggle = gui.Toggle(Rect(w / 2 - 50, h - 30, 200, 30), toggle, "Toogle buttons");

  if (toggle) {
    // First half down the left edge, the rest (one more when odd) down the right edge.
    const int half = count / 2;
    for (int j = 0; j < half; ++j) {
      gui.SetColor(kButtonTint);
      if (gui.Button(Rect(10, 10 + 30 * j, 110, 20), name(j))) {
        currentSky = j;
        ApplyMaterial();
      }
    }
    // With 5 materials half is 2: indices 0 and 1 go left, 2 to 4 go right, and i - half restarts
    // the rows at the top.
    for (int i = half; i < count; ++i) {
      gui.SetColor(kButtonTint);
      if (gui.Button(Rect(w - 120, 10 + 30 * (i - half), 110, 20), name(i))) {
        currentSky = i;
        ApplyMaterial();
      }
    }
    return;
  }

  // The button comes first in the condition, so it is drawn even with no materials; count > 0 then
  // keeps the index from becoming -1.
  if (gui.Button(Rect(5, 5, 50, 30), "Prev") && count > 0) {
    currentSky -= 1;
    if (currentSky < 0) currentSky = count - 1;
    ApplyMaterial();
  }
  if (gui.Button(Rect(w - 55, 5, 50, 30), "Next") && count > 0) {
    currentSky += 1;
    if (currentSky > count - 1) currentSky = 0;
    ApplyMaterial();
  }
}

void Gui::ApplyMaterial() {
  if (currentSky < 0 || currentSky >= static_cast<int>(mats.size())) return;
  const MaterialPtr& material = mats[static_cast<size_t>(currentSky)];
  if (!material) return;
  for (const auto& model : models) {
    SceneObject* o = model.Get();
    if (!o) continue;
    if (auto* renderer = o->GetComponent<MeshRenderer>()) renderer->SetMaterial(material);
  }
}

}  // namespace gr
