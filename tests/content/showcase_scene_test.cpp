/*
 * Runs the showcase scene in Russian on a recording GUI and follows its parts through one sequence
 * of frames. The colour labels are checked first, then a simulated button press must change the
 * models' material, then a drag on the hue strip must reach the colour indicator. The steps share
 * one engine and scene, so each starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include "content/content.hpp"
#include "effects/color_indicator.hpp"
#include "effects/draggable.hpp"
#include "effects/gui.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

TEST(ShowcaseScene, LabelsPanelAndPickerWorkTogether) {
  EngineOptions options;
  options.language = SystemLanguage::Russian;
  Engine engine(options);
  RecordingGui gui;
  engine.SetGui(&gui);
  RegisterContent(engine);
  ASSERT_TRUE(engine.LoadSceneNow("SceneShowcase"));
  // Cleared after loading, so the later check for a colour warning covers just the two frames run
  // here.
  Log::Clear();
  engine.RunFrames(2);
  Scene& s = *engine.CurrentScene();
  for (const auto& [parent, color, text] : {std::tuple{"LabelRed", Color{1, 0, 0, 1}, "Красный"},
                                            std::tuple{"LabelBlue", Color{0, 0, 1, 1}, "Синий"},
                                            std::tuple{"LabelGreen", Color{0, 1, 0, 1}, "Зеленый"}}) {
    SceneObject* label = s.Find(parent)->FindChild("Text");
    ASSERT_NE(label, nullptr) << parent;
    EXPECT_EQ(label->GetComponent<Image>()->color, color) << parent;
    EXPECT_EQ(label->GetComponent<TextLabel>()->text, text) << parent;
  }
  EXPECT_FALSE(Log::Contains("Wrong color name"));

  auto* panel = s.Find("ShowcasePanel")->GetComponent<Gui>();
  ASSERT_GE(panel->mats.size(), 3u);
  // The press is set up before the frame that handles it. One step forward must put the second
  // material, mats[1], on the models.
  gui.ClickNext("Next");
  engine.RunFrames(1);
  for (const auto& model : panel->models)
    EXPECT_EQ(model->GetComponent<MeshRenderer>()->Materials()[0], panel->mats[1]);

  // Dragging the hue strip recolours the indicator.
  auto* strip = s.Find("HueStrip")->GetComponent<Draggable>();
  auto* indicator = s.Find("ColorIndicator")->GetComponent<ColorIndicator>();
  // Strip and indicator must agree before the drag, which shows that the strip's x is the hue
  // itself; dragging to x = 0.1 then gives a hue of 0.1.
  EXPECT_FLOAT_EQ(strip->Point().x, indicator->color.h);
  strip->BeginDrag({0.1f, 0.5f, 0});
  strip->EndDrag();
  EXPECT_FLOAT_EQ(indicator->color.h, 0.1f);

  const float alpha = s.Find("PickerHint")->GetComponent<CanvasRenderer>()->GetAlpha();
  // Brings the frames run by this test to 600 (2 + 1 + 597). The hint's opacity must have changed
  // by then, whatever its value.
  engine.RunFrames(597);
  EXPECT_NE(s.Find("PickerHint")->GetComponent<CanvasRenderer>()->GetAlpha(), alpha);
}

}  // namespace
}  // namespace gr
