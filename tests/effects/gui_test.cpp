/*
 * Runs the Gui component in a real engine against a recording GUI, then checks which controls it
 * drew and what a click did to the models. A click is queued with ClickNext and taken by the pass
 * of the next frame, so the tests queue it, run a frame and only then look. Controls() shows the
 * latest pass, and text drawn before the click was handled is one frame behind the new state.
 */
#include "effects/gui.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

using Kind = RecordingGui::Kind;

class GuiTest : public ::testing::Test {
 protected:
  // Call any SetScreenSize before this, since it already runs the first frame and so fills the
  // list of controls. The two parameters are captured by value because the engine keeps the
  // scene's builder after Build returns.
  void Build(int materials, bool listMode) {
    engine.SetGui(&rec);
    engine.RegisterScene("S", [&, materials, listMode](Scene& s) {
      // Both models start with a material that isn't in `mats`, so a test can tell "nothing
      // applied yet" from "first sky applied".
      sceneMaterial = MakeMaterial("Scene", {0.5f, 0.5f, 0.5f, 1});
      for (int i = 0; i < 2; ++i) {
        SceneObject* m = s.CreateObject("Model" + std::to_string(i));
        renderers.push_back(m->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>{sceneMaterial}));
      }
      gui = s.CreateObject("Panel")->AddComponent<Gui>();
      for (int i = 0; i < materials; ++i)
        gui->mats.push_back(MakeMaterial("Sky" + std::to_string(i), {1, 1, 1, 1}));
      for (auto* r : renderers) gui->models.push_back(&r->gameObject());
      gui->toggle = listMode;
    });
    engine.LoadSceneNow("S");
    engine.RunFrames(1);
  }
  std::vector<RecordingGui::Control> Buttons() const {
    std::vector<RecordingGui::Control> out;
    for (const auto& c : rec.Controls())
      if (c.kind == Kind::Button) out.push_back(c);
    return out;
  }
  // Returns the first control of the kind; if there is none, the exception fails the test.
  const RecordingGui::Control& Control(Kind kind) const {
    for (const auto& c : rec.Controls())
      if (c.kind == kind) return c;
    throw std::runtime_error("no such control");
  }
  void ExpectModelsShow(const MaterialPtr& m) const {
    for (auto* r : renderers) EXPECT_EQ(r->Materials()[0], m);
  }

  // Declared before the engine, and so destroyed after it, because the engine is given a pointer
  // to it.
  RecordingGui rec{1280, 720};
  Engine engine;
  Gui* gui = nullptr;
  MaterialPtr sceneMaterial;
  std::vector<MeshRenderer*> renderers;
};

// Five halves to two on the left, and the remaining three go right. The right column starts at
// 1280 - 110 - 10 = 1160, and rows are 30 apart.
TEST_F(GuiTest, ListModeSplitsFiveMaterialsIntoTwoColumns) {
  Build(5, true);
  const auto buttons = Buttons();
  ASSERT_EQ(buttons.size(), 5u);
  const PixelRect expected[] = {
      {10, 10, 110, 20}, {10, 40, 110, 20}, {1160, 10, 110, 20}, {1160, 40, 110, 20}, {1160, 70, 110, 20}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i].rect, expected[i]) << i;
    EXPECT_EQ(buttons[i].text, "Sky" + std::to_string(i));
    EXPECT_EQ(buttons[i].tint, (Color{1, 0.75f, 0.5f, 1}));
  }
  // The buttons' tint must not spill over to the other controls.
  EXPECT_EQ(Control(Kind::Label).tint, (Color{1, 1, 1, 1}));
  EXPECT_EQ(Control(Kind::Toggle).tint, (Color{1, 1, 1, 1}));
  // No material until the first click; the click applies at once, the label follows next pass.
  ExpectModelsShow(sceneMaterial);
  rec.ClickNext("Sky3");
  engine.RunFrames(1);
  EXPECT_EQ(gui->currentSky, 3);
  ExpectModelsShow(gui->mats[3]);
  engine.RunFrames(1);
  EXPECT_EQ(Control(Kind::Label).text, "Skysphere : Sky3");
}

// Half of 801 is taken as 400: the label starts at 400 - 75 = 325 and the toggle at 400 - 50 =
// 350. "Next" is placed from the right edge, 801 - 50 - 5 = 746.
TEST_F(GuiTest, OddWidthScreenPlacesLabelToggleAndStepButtons) {
  rec.SetScreenSize(801, 600);
  Build(3, false);
  EXPECT_EQ(Control(Kind::Label).rect, (PixelRect{325, 10, 200, 30}));
  EXPECT_EQ(Control(Kind::Label).text, "Skysphere : Sky0");
  EXPECT_EQ(Control(Kind::Toggle).rect, (PixelRect{350, 570, 200, 30}));
  EXPECT_EQ(Control(Kind::Toggle).text, "Toogle buttons");
  const auto buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].text, "Prev");
  EXPECT_EQ(buttons[0].rect, (PixelRect{5, 5, 50, 30}));
  EXPECT_EQ(buttons[1].text, "Next");
  EXPECT_EQ(buttons[1].rect, (PixelRect{746, 5, 50, 30}));
}

TEST_F(GuiTest, StepModeWrapsAtBothEnds) {
  Build(5, false);
  rec.ClickNext("Prev");
  engine.RunFrames(1);
  EXPECT_EQ(gui->currentSky, 4);
  ExpectModelsShow(gui->mats[4]);
  rec.ClickNext("Next");
  engine.RunFrames(1);
  EXPECT_EQ(gui->currentSky, 0);
  ExpectModelsShow(gui->mats[0]);
  rec.ClickNext("Next");
  engine.RunFrames(1);
  EXPECT_EQ(gui->currentSky, 1);
}

// Two materials give two buttons, but so does step mode with "Prev" and "Next". The text is what
// proves the switch.
TEST_F(GuiTest, ToggleSwitchesToListMode) {
  Build(2, false);
  rec.ClickNext("Toogle buttons");
  engine.RunFrames(1);
  EXPECT_TRUE(gui->toggle);
  engine.RunFrames(1);
  EXPECT_EQ(Buttons().size(), 2u);
  EXPECT_EQ(Buttons()[0].text, "Sky0");
}

TEST_F(GuiTest, NoMaterialsAndModelsWithoutRenderersAreHarmless) {
  Build(0, false);
  rec.ClickNext("Next");
  engine.RunFrames(1);
  EXPECT_EQ(gui->currentSky, 0);
  EXPECT_EQ(Control(Kind::Label).text, "Skysphere : ");
  ExpectModelsShow(sceneMaterial);

  gui->mats.push_back(MakeMaterial("Sky", {1, 1, 1, 1}));
  gui->models.push_back(engine.CurrentScene()->CreateObject("NoRenderer"));
  // The destroyed model's entry stays in `gui->models`, so the Gui has to get past it. The test's
  // own pointer must go, or ExpectModelsShow would read a destroyed renderer.
  renderers[1]->gameObject().Destroy();
  renderers.pop_back();
  rec.ClickNext("Next");
  engine.RunFrames(1);
  ExpectModelsShow(gui->mats[0]);
}

}  // namespace
}  // namespace gr
