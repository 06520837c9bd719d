// Pointer routing over the screen widgets, without a window: the tree is laid out from a tiny
// scene and synthetic pointers play the fingers and the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/render/ui_input.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/scene.hpp"
#include "platform/table_view.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

constexpr int kW = 1280, kH = 720;

class UiInputTest : public testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene("Ui", [this](Scene& s) { Build(s); });
    ASSERT_TRUE(engine.LoadSceneNow("Ui"));
    engine.RunFrames(1);
  }

  SceneObject* Widget(Scene& s, const char* name, SceneObject* parent, Vec2 offset, Vec2 size) {
    SceneObject* o = s.CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->offset = offset;
    r->size = size;
    return o;
  }

  void Build(Scene& s) {
    canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    accel = Widget(s, "Accel", canvas, {1000, 500}, {200, 200})->AddComponent<Button>();
    accel->AddListener([this] { ++accelClicks; });
    SceneObject* leftObj = Widget(s, "Left", canvas, {50, 500}, {200, 200});
    left = leftObj->AddComponent<Button>();
    // An icon on the button: presses on it belong to the button.
    Widget(s, "Icon", leftObj, {50, 50}, {100, 100})->AddComponent<Image>();
    toggle = Widget(s, "Toggle", canvas, {50, 50}, {200, 50})->AddComponent<Toggle>();
    dropdown = Widget(s, "Dropdown", canvas, {400, 50}, {200, 50})->AddComponent<Dropdown>();
    dropdown->options = {"Red", "Blue", "Green"};
    dropdown->AddListener([this](int v) { chosen.push_back(v); });
    input = Widget(s, "Name", canvas, {700, 50}, {200, 50})->AddComponent<TextInput>();
    input->characterLimit = 4;
  }

  void Layout() { tree.Build(*engine.CurrentScene(), kW, kH); }

  static Pointer Down(int64_t id, float x, float y) { return {id, {x, y}, true, true, false}; }
  static Pointer Held(int64_t id, float x, float y) { return {id, {x, y}, true, false, false}; }
  static Pointer Up(int64_t id, float x, float y) { return {id, {x, y}, false, false, true}; }

  void Route(std::vector<Pointer> pointers) {
    Layout();
    ui.Route(tree, pointers);
  }

  Engine engine;
  UiTree tree;
  UiInput ui;
  SceneObject* canvas = nullptr;
  Button* accel = nullptr;
  Button* left = nullptr;
  Toggle* toggle = nullptr;
  Dropdown* dropdown = nullptr;
  TextInput* input = nullptr;
  int accelClicks = 0;
  std::vector<int> chosen;
};

TEST_F(UiInputTest, TwoFingersHoldTwoButtonsAtOnce) {
  Route({Down(1, 1100, 600), Down(2, 100, 600)});
  EXPECT_TRUE(accel->IsPressed());
  EXPECT_TRUE(left->IsPressed());
  // The steering finger slides off; the accelerator stays held.
  Route({Held(1, 1100, 600), Held(2, 640, 300)});
  EXPECT_TRUE(accel->IsPressed());
  EXPECT_FALSE(left->IsPressed());
  Route({Up(1, 1100, 600), Up(2, 640, 300)});
  EXPECT_FALSE(accel->IsPressed());
  EXPECT_EQ(accelClicks, 1);  // released over it
}

TEST_F(UiInputTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  Route({Down(Pointer::kMouse, 1100, 600)});
  Route({Up(Pointer::kMouse, 640, 300)});
  EXPECT_EQ(accelClicks, 0);  // released elsewhere
  Route({Down(Pointer::kMouse, 640, 300)});
  Route({Up(Pointer::kMouse, 1100, 600)});
  EXPECT_EQ(accelClicks, 0);  // pressed elsewhere
  // A tap that went down and up between two frames still clicks.
  Route({{Pointer::kMouse, {1100, 600}, false, true, true}});
  EXPECT_EQ(accelClicks, 1);
  accel->interactable = false;
  Route({Down(Pointer::kMouse, 1100, 600)});
  EXPECT_FALSE(accel->IsPressed());
  Route({Up(Pointer::kMouse, 1100, 600)});
  EXPECT_EQ(accelClicks, 1);
}

TEST_F(UiInputTest, IconHandsThePressToItsButtonAndHiddenButtonsLetGo) {
  Route({Down(1, 150, 600)});  // on the icon
  EXPECT_TRUE(left->IsPressed());
  left->gameObject().SetActive(false);
  Route({Held(1, 150, 600)});
  EXPECT_FALSE(left->IsPressed());
}

TEST_F(UiInputTest, FadedCanvasStillLaysOutAndMultipliesOpacity) {
  canvas->AddComponent<CanvasRenderer>()->SetAlpha(0.5f);
  auto* inner = left->gameObject().AddComponent<CanvasRenderer>();
  inner->SetAlpha(0.5f);
  Layout();
  int i = tree.IndexOf(&left->gameObject());
  ASSERT_GE(i, 0);
  EXPECT_FLOAT_EQ(tree.Elements()[static_cast<size_t>(i)].alpha, 0.25f);
  EXPECT_FLOAT_EQ(tree.Elements()[static_cast<size_t>(i)].rect.x, 50.0f);
}

TEST_F(UiInputTest, ToggleAndDropdown) {
  Route({Down(1, 100, 70)});
  Route({Up(1, 100, 70)});
  EXPECT_TRUE(toggle->IsOn());
  // Open the list, choose the third option (items stack below the box, 50 pixels each).
  Route({Down(1, 500, 75)});
  Route({Up(1, 500, 75)});
  EXPECT_TRUE(dropdown->expanded);
  Route({Down(1, 500, 100 + 2 * 50 + 25)});
  Route({Up(1, 500, 225)});
  EXPECT_FALSE(dropdown->expanded);
  EXPECT_EQ(dropdown->Value(), 2);
  EXPECT_EQ(chosen, std::vector<int>{2});
  // A press outside an open list only closes it: the accelerator under it is not clicked.
  Route({Down(1, 500, 75)});
  Route({Up(1, 500, 75)});
  Route({Down(1, 1100, 600)});
  Route({Up(1, 1100, 600)});
  EXPECT_FALSE(dropdown->expanded);
  EXPECT_EQ(accelClicks, 0);
  EXPECT_EQ(dropdown->Value(), 2);
}

TEST_F(UiInputTest, TextInputTakesUtf8AndLetsGo) {
  input->SetText("");
  Route({Down(1, 800, 75)});
  Route({Up(1, 800, 75)});
  ASSERT_EQ(ui.Focused(), input);
  EXPECT_TRUE(input->focused);
  ui.TextEntered("Ив");
  ui.TextEntered("ан");
  EXPECT_EQ(input->Text(), "Иван");
  ui.TextEntered("!");  // a fifth character: over the limit of 4
  EXPECT_EQ(input->Text(), "Иван");
  ui.Backspace();
  EXPECT_EQ(input->Text(), "Ива");
  EXPECT_TRUE(ui.Dismiss());
  EXPECT_FALSE(input->focused);
  EXPECT_FALSE(ui.Dismiss());
  ui.TextEntered("x");  // nobody has the focus
  EXPECT_EQ(input->Text(), "Ива");
}

// Records what the UI layer reports to a drag target.
struct DragRecorder : PointerDragTarget {
  std::vector<std::string> events;
  std::vector<Vec2> points;
  void OnPointerDown(Vec2 p) override {
    events.push_back("down");
    points.push_back(p);
  }
  void OnPointerDrag(Vec2 p) override {
    events.push_back("drag");
    points.push_back(p);
  }
  void OnPointerUp() override { events.push_back("up"); }
};

TEST_F(UiInputTest, ADragTargetFollowsThePointerThatHoldsItInFractionsUpwards) {
  // A 400 x 100 strip at (400, 300), with a thumb on it that hands presses to it.
  SceneObject* stripObj = Widget(*engine.CurrentScene(), "Strip", canvas, {400, 300}, {400, 100});
  auto* strip = stripObj->AddComponent<DragRecorder>();
  Widget(*engine.CurrentScene(), "Thumb", stripObj, {190, 0}, {20, 100})->AddComponent<Image>();
  engine.RunFrames(1);
  Route({Down(Pointer::kMouse, 600, 300)});  // on the thumb, at the top edge
  Route({Held(Pointer::kMouse, 700, 375)});
  Route({Held(Pointer::kMouse, 700, 375)});   // no move, no report
  Route({Held(Pointer::kMouse, 1200, 600)});  // off the strip: clamped
  Route({Up(Pointer::kMouse, 100, 310)});     // released elsewhere: the last place, then up
  ASSERT_EQ(strip->events, (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
  const std::vector<Vec2> want = {{0.5f, 1.0f}, {0.75f, 0.25f}, {1.0f, 0.0f}, {0.0f, 0.9f}};
  ASSERT_EQ(strip->points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(strip->points[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(strip->points[i].y, want[i].y, 1e-4f) << i;
  }
  EXPECT_EQ(accelClicks, 0);

  // A finger drags it as the mouse does, and a press elsewhere does not disturb it.
  strip->events.clear();
  Route({Down(5, 420, 350), Down(6, 1100, 600)});
  Route({Held(5, 780, 350), Up(6, 1100, 600)});
  EXPECT_EQ(accelClicks, 1);
  ui.Reset();  // the window lost focus: the drag ends where it is
  EXPECT_EQ(strip->events, (std::vector<std::string>{"down", "drag", "up"}));
  Route({Up(5, 780, 350)});
  EXPECT_EQ(strip->events.size(), 3u);
}

TEST_F(UiInputTest, TouchControlsAreDrawnAndPressedOnlyWhileTouchIsWanted) {
  Scene& s = *engine.CurrentScene();
  SceneObject* padObj = Widget(s, "Pad", canvas, {600, 400}, {100, 100});
  auto* pad = padObj->AddComponent<Button>();
  padObj->AddComponent<TouchControl>();
  Widget(s, "PadIcon", padObj, {25, 25}, {50, 50})->AddComponent<Image>();
  engine.RunFrames(1);
  InputState& in = engine.Input();
  auto drawn = [&] {
    Layout();
    return tree.IndexOf(padObj) >= 0 || tree.IndexOf(padObj->FindChild("PadIcon")) >= 0;
  };
  // A desktop that has seen no touch: neither drawn nor pressed, though the game keeps it active.
  EXPECT_FALSE(in.TouchControlsWanted());
  EXPECT_FALSE(drawn());
  Route({Down(Pointer::kMouse, 650, 450)});
  EXPECT_FALSE(pad->IsPressed());
  Route({Up(Pointer::kMouse, 650, 450)});
  EXPECT_TRUE(padObj->ActiveSelf());
  // A touch arrives: drawn, and the finger presses it.
  in.SawTouch();
  EXPECT_TRUE(drawn());
  Route({Down(4, 650, 450)});
  EXPECT_TRUE(pad->IsPressed());
  // Driving by keyboard or gamepad hides it again, and it lets go, until the next touch.
  in.SawKeyboardOrGamepadDriving();
  EXPECT_FALSE(drawn());
  Route({Held(4, 650, 450)});
  EXPECT_FALSE(pad->IsPressed());
  Route({Up(4, 650, 450)});
  EXPECT_TRUE(padObj->ActiveSelf());
  in.SawTouch();
  EXPECT_TRUE(drawn());
  // Other buttons never depend on it.
  in.SawKeyboardOrGamepadDriving();
  Route({Down(1, 1100, 600)});
  EXPECT_TRUE(accel->IsPressed());
  Route({Up(1, 1100, 600)});
}

TEST(TextInputLimit, CountsCharactersOfAnyWidthAndNeverSplitsOne) {
  const struct {
    const char* text;
    size_t limit;
    const char* kept;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"Александр", 4, "Алек"},
      {"名前名前名前", 3, "名前名"},
      {"🏁🏁🏁", 2, "🏁🏁"},
      {"aЖ名🏁z", 4, "aЖ名🏁"},
      {"\xFF\xFE"
       "ab",
       3,
       "\xFF\xFE"
       "a"},                    // stray bytes count one each, as the field shows them
      {"Пушкин", 0, "Пушкин"},  // no limit
      {"Пушкин", 6, "Пушкин"},
  };
  for (const auto& c : cases) {
    TextInput input;
    input.characterLimit = c.limit;
    input.SetText(c.text);
    EXPECT_EQ(input.Text(), c.kept) << c.text << " limit " << c.limit;
  }
}

TEST_F(UiInputTest, FullScreenAdTakesEveryPressUntilClosed) {
  AdOverlay overlay;
  int closed = 0;
  uint64_t id = overlay.ShowFullScreen("test", [&] { ++closed; });
  std::vector<Pointer> tap = {{1, {1100, 600}, false, true, true}};
  Layout();
  EXPECT_TRUE(ui.RouteOverlay(overlay, tap, kW, kH));
  EXPECT_EQ(accelClicks, 0);
  std::vector<Pointer> close = {{1, {kW - 35.0f, 35.0f}, false, true, true}};
  EXPECT_TRUE(ui.RouteOverlay(overlay, close, kW, kH));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(overlay.TopFullScreen(), nullptr);
  EXPECT_FALSE(ui.RouteOverlay(overlay, tap, kW, kH));
  (void)id;
}

// A table's cells scroll under a dragging finger; a drag that scrolls never clicks the cell.
class Rows : public TableViewDataSource {
 public:
  explicit Rows(Scene& s) : scene(s) {}
  int NumberOfRowsInTableView(TableView&) override { return 20; }
  float HeightForRowInTableView(TableView&, int) override { return 50.0f; }
  SceneObject* CellForRowInTableView(TableView& t, int row) override {
    SceneObject* cell = t.DequeueReusableCell();
    if (!cell) {
      cell = scene.CreateObject("Cell");
      cell->AddComponent<Button>()->AddListener([this, cell] { clicked.push_back(cell->Name()); });
    }
    cell->SetName("Row" + std::to_string(row));
    return cell;
  }
  Scene& scene;
  std::vector<std::string> clicked;
};

TEST_F(UiInputTest, DraggingATableScrollsItWithoutClicking) {
  Scene& s = *engine.CurrentScene();
  SceneObject* tableObj = Widget(s, "Table", canvas, {400, 200}, {400, 200});
  auto* table = tableObj->AddComponent<TableView>();
  Rows rows(s);
  table->SetDataSource(&rows);
  engine.RunFrames(2);
  ASSERT_TRUE(table->Loaded());
  // A tap on the second row clicks its cell.
  Route({Down(1, 600, 275)});
  Route({Up(1, 600, 275)});
  EXPECT_EQ(rows.clicked, std::vector<std::string>{"Row1"});
  // Drag up by 120 pixels: the table scrolls 120 reference pixels, nothing is clicked.
  Route({Down(1, 600, 350)});
  Route({Held(1, 600, 290)});
  Route({Held(1, 600, 230)});
  Route({Up(1, 600, 230)});
  EXPECT_NEAR(table->ScrollOffset(), 120.0f, 1e-3f);
  EXPECT_EQ(rows.clicked.size(), 1u);
  // The wheel scrolls too; rows outside the viewport are not hit.
  float before = table->ScrollOffset();
  Layout();
  ui.Route(tree, {}, -1.0f, {600, 300});
  EXPECT_GT(table->ScrollOffset(), before);
  Route({Down(1, 600, 450)});
  Route({Up(1, 600, 450)});
  EXPECT_EQ(rows.clicked.size(), 1u);
}

}  // namespace
}  // namespace gr
