// The race screen laid out from 4:3 to 21:9 and on upright phones, in English and Russian: the
// read-outs (measured with the game's own font), the map, the buttons and the banner stand on the
// screen clear of each other; the pause menu covers none of them; the results show eight rows
// unscrolled.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/render/font_set.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"
#include "screen_boxes.hpp"

namespace gr {
namespace {

struct RaceScreen {
  int w, h;
  SystemLanguage language;
};

// Each test gets its own GUI, engine and loaded race, while the ImGui context and the fonts are
// shared by the suite. A test changes the scene, runs a frame, then builds a fresh tree and
// compares the rectangles in it.
class RaceLayoutTest : public ::testing::TestWithParam<RaceScreen> {
 protected:
  static void SetUpTestSuite() { test::LayoutFonts::Open(); }
  static void TearDownTestSuite() { test::LayoutFonts::Close(); }

  // The GUI is handed to the engine before the scene is loaded, so the race runs at this screen
  // size from its first frame. A failed ASSERT here makes GoogleTest skip the test body, so the
  // tests use race_ without checking it.
  void SetUp() override {
    const RaceScreen& screen = GetParam();
    test::LayoutFonts::Load(screen.h);
    gui_ = std::make_unique<RecordingGui>(screen.w, screen.h);
    EngineOptions options;
    options.settingsPath = ":memory:";
    options.language = screen.language;
    engine_ = std::make_unique<Engine>(options);
    engine_->SetGui(gui_.get());
    RegisterContent(*engine_);
    ASSERT_TRUE(engine_->LoadSceneNow("SceneRodnyeProstory"));
    // Past the countdown, with the lap timer running.
    engine_->RunFrames(420);
    race_ = RaceManager::RaceManagerObject.Get();
    ASSERT_NE(race_, nullptr);
  }

  float TextWidth(const std::string& line, float size) const {
    return test::LayoutFonts::TextWidth(line, size);
  }

  // A label's text as the painter places it, line by line (shrunk to fit, as far as it may): its
  // widest line across, its rectangle's height down.
  PixelRect TextBox(const TextLabel& label, float scale, const PixelRect& rect) const {
    // The widest line decides both how far the text shrinks and where it starts. An empty text
    // would give no lines and a width of zero; Hud leaves such labels out.
    std::vector<std::string> lines;
    std::istringstream in(label.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    float widest = 0.0f;
    float size = label.fontSize * scale;
    for (const std::string& line : lines) widest = std::max(widest, TextWidth(line, size));
    // The lines are measured again at the fitted size instead of being scaled, because TextWidth
    // picks a font by size and widths need not shrink in exact proportion.
    size = FittedTextSize(widest, size, rect.width);
    widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, TextWidth(line, size));
    // In a rectangle at x = 100 and 200 wide, a text 80 wide starts at 100 when left-aligned, at
    // 220 when right-aligned and at 160 when centred.
    const float x = label.align == TextAlign::Left    ? rect.x
                    : label.align == TextAlign::Right ? rect.x + rect.width - widest
                                                      : rect.x + (rect.width - widest) * 0.5f;
    return {x, rect.y, widest, rect.height};
  }

  const RaceScreen& S() const { return GetParam(); }
  PixelRect ScreenRect() const { return {0, 0, static_cast<float>(S().w), static_cast<float>(S().h)}; }

  // The tree is a snapshot of the scene, so it has to be built again after a change for the change
  // to show in its rectangles.
  UiTree Tree() const {
    UiTree tree;
    tree.Build(*engine_->CurrentScene(), S().w, S().h);
    return tree;
  }

  // The driving screen: every text, the map and every control outside the two panels.
  std::vector<test::Box> Hud(const UiTree& tree) const {
    std::vector<test::Box> boxes;
    for (const UiElement& e : tree.Elements()) {
      const SceneObject* o = e.object;
      if (o == race_->MenuPanel.Get() || o->IsDescendantOf(race_->MenuPanel.Get()) ||
          o == race_->RaceResults.Get() || o->IsDescendantOf(race_->RaceResults.Get()))
        continue;
      // One element can give two boxes, the control and its own text. Both carry the same object,
      // which is how ExpectOnScreenAndApart knows that they may overlap.
      if (e.button || e.map) boxes.push_back({o->Name(), e.rect, o});
      if (e.label && !e.label->text.empty())
        boxes.push_back({o->Name() + " \"" + e.label->text + "\"", TextBox(*e.label, e.scale, e.rect), o});
    }
    // The banner is not taken from the scene's tree, so its box is added by hand. It carries no
    // object and so must stand clear of all the other boxes.
    AdOverlay::Banner banner;
    banner.width = 320;
    banner.height = 50;
    boxes.push_back({"banner", AdOverlay::BannerRect(banner, S().w, S().h)});
    return boxes;
  }

  // Null when the object has no element in the tree. The result points into the tree, which must
  // outlive it.
  const UiElement* Find(const UiTree& tree, const SceneObject* o) const {
    for (const UiElement& e : tree.Elements())
      if (e.object == o) return &e;
    return nullptr;
  }

  // Declared before engine_ so that it is destroyed after it: the engine is given a plain pointer
  // to this GUI.
  std::unique_ptr<RecordingGui> gui_;
  std::unique_ptr<Engine> engine_;
  RaceManager* race_ = nullptr;
};

TEST_P(RaceLayoutTest, ReadOutsStandClearAndThePauseMenuCoversNone) {
  {
    SCOPED_TRACE("driving");
    const UiTree tree = Tree();
    const std::vector<test::Box> hud = Hud(tree);
    // The banner is one of these boxes whatever the scene holds, so at least three must come from
    // the race itself. Without this, a missing display would pass the checks below.
    ASSERT_GE(hud.size(), 4u);
    test::ExpectOnScreenAndApart(hud, ScreenRect());
  }

  SCOPED_TRACE("paused");
  race_->OnClickMenu();
  engine_->RunFrames(1);
  const UiTree tree = Tree();
  const UiElement* panel = Find(tree, race_->MenuPanel.Get());
  ASSERT_NE(panel, nullptr) << "the pause menu is not shown";
  EXPECT_TRUE(test::Inside(panel->rect, ScreenRect())) << test::Describe(panel->rect);
  // Hud leaves out the panel and its descendants, so the menu is compared with the driving display
  // and the banner, not with its own buttons.
  for (const test::Box& b : Hud(tree))
    EXPECT_FALSE(test::Overlap(panel->rect, b.rect)) << "the pause menu " << test::Describe(panel->rect)
                                                     << " covers " << b.what << " " << test::Describe(b.rect);
}

TEST_P(RaceLayoutTest, ResultsShowEightRowsOnTheScreen) {
  // The panel is switched on directly, without running a race to its end; the frame that follows
  // lets the scene update before it is measured.
  race_->RaceResults->SetActive(true);
  engine_->RunFrames(1);
  const UiTree tree = Tree();
  const UiElement* results = Find(tree, race_->RaceResults.Get());
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(test::Inside(results->rect, ScreenRect())) << test::Describe(results->rect);
  const UiElement* table = nullptr;
  for (const UiElement& e : tree.Elements())
    if (e.tableView && e.object->IsDescendantOf(race_->RaceResults.Get())) table = &e;
  ASSERT_NE(table, nullptr);
  // At a scale of 1.5 a row is 66 pixels and eight rows are 528, so a table 527 pixels high still
  // passes with the one pixel of tolerance.
  const float row = 44.0f * table->scale;  // the results row's height
  EXPECT_GE(table->rect.height + 1.0f, 8.0f * row) << "a race of eight needs scrolling to show its winner";
}

// GoogleTest wants unique names made of letters, digits and underscores, such as 960x720Russian.
// The language is part of the name because some sizes appear once for each language.
std::string RaceScreenName(const ::testing::TestParamInfo<RaceScreen>& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
         (info.param.language == SystemLanguage::Russian ? "Russian" : "English");
}

// 4:3, 16:9, 21:9, square and upright phones, each in both languages (Russian texts run longer).
constexpr RaceScreen kRaceScreens[] = {
    {960, 720, SystemLanguage::English},   {960, 720, SystemLanguage::Russian},
    {800, 600, SystemLanguage::Russian},   {1280, 720, SystemLanguage::English},
    {1280, 720, SystemLanguage::Russian},  {2520, 1080, SystemLanguage::Russian},
    {1000, 1000, SystemLanguage::Russian}, {720, 1280, SystemLanguage::English},
    {824, 1830, SystemLanguage::Russian},  {1080, 2400, SystemLanguage::English},
};
INSTANTIATE_TEST_SUITE_P(Screens, RaceLayoutTest, ::testing::ValuesIn(kRaceScreens), RaceScreenName);

}  // namespace
}  // namespace gr
