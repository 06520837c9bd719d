// The garage showroom laid out on screens from 4:3 to 21:9 and upright: every text (the widgets'
// and the two world labels under the camera, measured with the game's own font) and every control
// stands on the screen clear of every other, and the car or track on show fills the middle clear
// of them all.
#include "content/scenes/showroom_layout.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "menu/menu_script.hpp"
#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/mesh.hpp"
#include "platform/render/font_set.hpp"
#include "platform/render/rich_text.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/render/view_math.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"
#include "screen_boxes.hpp"

namespace gr {
namespace {

// Open brings up the menu at a given size, Boxes and Projected turn what is shown into screen
// rectangles, and CheckScreen compares them with the layout that LayoutShowroom computes. The
// helpers take the screen size from width_ and height_, so these must match the size held by gui_.
class ShowroomLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::LayoutFonts::Open(); }
  static void TearDownTestSuite() { test::LayoutFonts::Close(); }

  // The menu on a screen of w x h, settled (the camera has glided to its place).
  void Open(int w, int h, SystemLanguage language) {
    width_ = w;
    height_ = h;
    test::LayoutFonts::Load(h);
    gui_ = std::make_unique<RecordingGui>(w, h);
    EngineOptions options;
    options.settingsPath = ":memory:";
    options.language = language;
    engine_ = std::make_unique<Engine>(options);
    engine_->SetGui(gui_.get());
    RegisterContent(*engine_);
    ASSERT_TRUE(engine_->LoadSceneNow("SceneMainMenu"));
    Settle();
    // The menu is found by its component, not by an object's name.
    for (SceneObject* o : engine_->CurrentScene()->AllObjects())
      if (auto* m = o->GetComponent<MenuScript>()) menu_ = m;
    ASSERT_NE(menu_, nullptr);
  }
  // Needed after a change that moves the camera: world labels and meshes are projected through it,
  // so measuring during the glide would give passing positions.
  void Settle() { engine_->RunFrames(360); }

  float TextWidth(const std::string& text, float size) const {
    return test::LayoutFonts::TextWidth(text, size);
  }

  // A text drawn at `size` in `rect` as the painter places it (shrunk to fit, as far as it may).
  PixelRect TextBox(const std::string& text, float size, const PixelRect& rect, TextAlign align) const {
    // The fitted size sets the height of the box as well as its width, so the text is measured
    // again after fitting.
    size = FittedTextSize(TextWidth(text, size), size, rect.width);
    const float w = TextWidth(text, size);
    const float x = align == TextAlign::Left    ? rect.x
                    : align == TextAlign::Right ? rect.x + rect.width - w
                                                : rect.x + (rect.width - w) * 0.5f;
    // The text is centred vertically: at size 20 in a rectangle at y = 100 and 40 high, the box
    // starts at y = 110 and is 20 high.
    return {x, rect.y + (rect.height - size) * 0.5f, w, size};
  }

  // Follows the rig's current position and rotation, so the result holds until the next frame
  // moves the camera. The view matrix stands on the right because it applies to a point first, and
  // the projection after it.
  Mat4 ViewProjection() const {
    SceneObject* rig = menu_->CarCameraRig.Get();
    auto* camera = rig->GetComponent<Camera>();
    return ProjectionMatrix(camera->fieldOfView, static_cast<float>(width_) / static_cast<float>(height_),
                            camera->nearPlane, camera->farPlane) *
           ViewMatrix(rig->Position(), rig->Rotation());
  }

  // Every text and control on screen, the two world labels and the banner.
  std::vector<test::Box> Boxes() const {
    std::vector<test::Box> boxes;
    UiTree tree;
    tree.Build(*engine_->CurrentScene(), width_, height_);
    for (const UiElement& e : tree.Elements()) {
      const std::string name = e.object->Name();
      if (e.button || e.dropdown || e.input || e.toggle) boxes.push_back({name, e.rect, e.object});
      if (e.label && !e.label->text.empty())
        boxes.push_back({name + " \"" + e.label->text + "\"",
                         TextBox(e.label->text, e.label->fontSize * e.scale, e.rect, e.label->align),
                         e.object});
      if (e.richLabel && !e.richLabel->text.empty()) {
        // The markup is stripped first, since its characters are not drawn and would make the text
        // look wider than it is.
        const std::string text = StripRichText(e.richLabel->text);
        boxes.push_back({name + " \"" + text + "\"",
                         TextBox(text, e.richLabel->fontSize * e.scale, e.rect, e.richLabel->align),
                         e.object});
      }
    }
    // World labels stand in the 3D scene and have no layout rectangle, so their place comes from
    // projecting them through the camera.
    const Mat4 viewProj = ViewProjection();
    const Vec3 eye = menu_->CarCameraRig->Position();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    for (const WorldLabel& l : tree.WorldLabels()) {
      Vec2 p;
      // A label that is empty or has no point on the screen gives no box.
      if (l.label->text.empty() || !ProjectToScreen(viewProj, l.position, w, h, p)) continue;
      // As the painter sizes a world label.
      const float dist = std::max(0.1f, glm::distance(l.position, eye));
      // A font size of 20 seen from 10 units away on a screen 1440 high gives 20 * 10 / 10 * 2 =
      // 40 pixels. The result is kept between 4 pixels and 0.6 of the screen's height, and the
      // lower limit on the distance keeps the division from reaching zero.
      const float size = std::clamp(l.label->fontSize * 10.0f / dist * h / 720.0f, 4.0f, h * 0.6f);
      const float tw = TextWidth(l.label->text, size);
      // The box is centred on the projected point. It has no object, so no overlap with it is
      // excused as a caption inside its own control.
      boxes.push_back(
          {"world label \"" + l.label->text + "\"", {p.x - tw * 0.5f, p.y - size * 0.5f, tw, size}});
    }
    AdOverlay::Banner banner;
    banner.width = 320;
    banner.height = 50;
    boxes.push_back({"banner", AdOverlay::BannerRect(banner, width_, height_)});
    return boxes;
  }

  // Screen bounds of the meshes of these objects and below them, vertex by vertex.
  PixelRect Projected(const std::vector<const SceneObject*>& objects) const {
    const Mat4 viewProj = ViewProjection();
    // The bounds start inside out, so the first projected vertex sets both corners. If no vertex
    // projects, the width and height come out as minus infinity; Inside lets that pass, but the
    // check in CheckScreen that the showcase fills the middle fails.
    Vec2 lo(FLT_MAX), hi(-FLT_MAX);
    std::vector<MeshRenderer*> renderers;
    for (const SceneObject* o : objects) {
      std::vector<MeshRenderer*> some;
      o->GetComponentsInChildren(some);
      renderers.insert(renderers.end(), some.begin(), some.end());
    }
    for (MeshRenderer* r : renderers) {
      const MeshPtr& mesh = r->GetMesh();
      if (!mesh) continue;
      for (const Vertex& v : mesh->vertices) {
        Vec2 p;
        // Vertices are taken to world space by their own object's transform before projection.
        // Those that do not project are left out of the bounds.
        if (!ProjectToScreen(viewProj, r->gameObject().TransformPoint(v.position), static_cast<float>(width_),
                             static_cast<float>(height_), p))
          continue;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }

  // The camera must have settled before this is called. Its checks do not stop at the first
  // failure, so one run lists the faults of a screen together, under a trace naming stage and
  // size.
  void CheckScreen(const std::string& stage, const std::vector<const SceneObject*>& showcase) {
    SCOPED_TRACE(stage + " at " + std::to_string(width_) + "x" + std::to_string(height_));
    const PixelRect screen{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    const std::vector<test::Box> boxes = Boxes();
    test::ExpectOnScreenAndApart(boxes, screen);
    // The showcase fills the free middle and nothing stands over it.
    const ShowroomLayout layout = LayoutShowroom(width_, height_);
    const PixelRect shown = Projected(showcase);
    EXPECT_TRUE(test::Inside(shown, layout.freeArea))
        << test::Describe(shown) << " in " << test::Describe(layout.freeArea);
    // Filling one direction is enough, since the shapes of showcase and free area differ. In an
    // area of 800 x 400, a showcase of 320 x 320 has ratios 0.4 and 0.8 and passes.
    EXPECT_GT(std::max(shown.width / layout.freeArea.width, shown.height / layout.freeArea.height), 0.75f)
        << "the showcase is lost in the middle: " << test::Describe(shown) << " in "
        << test::Describe(layout.freeArea);
    // Compared with the whole free area and not just the projected meshes, so a text in an empty
    // corner of it fails too.
    for (const test::Box& b : boxes)
      EXPECT_FALSE(test::Overlap(b.rect, layout.freeArea)) << b.what << " over the showcase";
  }

  int width_ = 0, height_ = 0;
  std::unique_ptr<RecordingGui> gui_;
  std::unique_ptr<Engine> engine_;
  MenuScript* menu_ = nullptr;
};

struct ScreenCase {
  int w, h;
};
// 4:3 at two sizes, 16:9, 16:10, 21:9, 32:9, square, and upright phones.
constexpr ScreenCase kScreens[] = {{960, 720},   {800, 600},   {1280, 720},  {1920, 1080}, {1680, 1050},
                                   {2520, 1080}, {3840, 1080}, {1000, 1000}, {720, 1280},  {1080, 2400}};

// Each of the ten sizes is opened afresh in both languages, and both stages are checked in one
// pass: the car stage first, then OnClickOk leads on to the tracks.
TEST_F(ShowroomLayoutTest, NoTextOrControlOverlapsAnotherOrTheShowcase) {
  for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Russian})
    for (const ScreenCase& s : kScreens) {
      SCOPED_TRACE(language == SystemLanguage::Russian ? "Russian" : "English");
      Open(s.w, s.h, language);
      // A failed ASSERT inside Open returns from Open alone; without this line the test would go
      // on with a menu that may not be there.
      if (HasFatalFailure()) return;
      // The longest car name.
      for (int i = 0; i < 2; ++i) menu_->OnClickNext();
      Settle();
      // Confirms that two steps from the first car really end on this model. If the order of the
      // cars changes, car stays null and the test stops instead of measuring a shorter name.
      SceneObject* car = menu_->Models()[static_cast<size_t>(menu_->SelectedCarIndex())] == CarModel::Vaz21099
                             ? menu_->Vaz21099.Get()
                             : nullptr;
      ASSERT_NE(car, nullptr);
      CheckScreen("car stage", {car->Child(0), engine_->CurrentScene()->Find("TurntableBase")});
      menu_->OnClickOk();
      // The longest track name in both languages.
      menu_->OnClickNext();
      // The second step goes from the second track to the third, whose miniature is measured next.
      menu_->OnClickNext();
      Settle();
      CheckScreen("track stage", {menu_->Track3->FindChild("Miniature")});
    }
}

// Changes the screen size under a running menu, without loading the scene again, and expects the
// panels and the camera to follow.
TEST_F(ShowroomLayoutTest, WindowResizeRelaysTheShowroom) {
  Open(1280, 720, SystemLanguage::English);
  const ShowroomLayout wide = LayoutShowroom(1280, 720);
  gui_->SetScreenSize(720, 1280);
  // The measuring helpers read these two fields, not the GUI, so they have to be changed along
  // with it.
  width_ = 720;
  height_ = 1280;
  Settle();
  const ShowroomLayout upright = LayoutShowroom(720, 1280);
  EXPECT_TRUE(upright.stacked);
  EXPECT_FALSE(wide.stacked);
  SceneObject* panel = engine_->CurrentScene()->Find("CarPanel");
  ASSERT_NE(panel, nullptr);
  auto* rect = panel->GetComponent<UiRect>();
  // The panel's anchor must match the one computed for the upright screen, which shows that the
  // new layout reached the scene's own widgets.
  EXPECT_EQ(rect->anchorMin, upright.Find("CarPanel")->anchor);
  // No button has been pressed, so the first car is still the one on the turntable.
  CheckScreen("car stage", {menu_->Vaz2107->Child(0), engine_->CurrentScene()->Find("TurntableBase")});
}

// Only the chosen car and, on the track stage, the chosen track are shown; the subtitle names them.
TEST_F(ShowroomLayoutTest, OnlyTheChosenShowcaseShowsAndTheSubtitleNamesIt) {
  Open(1280, 720, SystemLanguage::Russian);
  // Reads the label anew at each call, so the same helper serves before and after the clicks.
  auto subtitle = [&] { return menu_->SubtitleText->GetComponent<WorldTextLabel>()->text; };
  auto shownCars = [&] {
    int n = 0;
    // Counts over all five cars, so a car left showing beside the chosen one is caught as well as
    // a missing one.
    for (auto* c : {&menu_->Vaz2107, &menu_->Vaz21021, &menu_->Vaz21099, &menu_->Vaz2108, &menu_->Uaz469})
      n += (*c)->ActiveInHierarchy() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(subtitle(), "ВАЗ-2107");
  EXPECT_EQ(shownCars(), 1);
  EXPECT_TRUE(menu_->Vaz2107->ActiveInHierarchy());
  EXPECT_FALSE(menu_->Track1->ActiveInHierarchy()) << "no track model on the car stage";
  menu_->OnClickNext();
  // Two frames are enough here: the test looks at texts and at which objects are active, not at
  // places that depend on the camera.
  engine_->RunFrames(2);
  EXPECT_EQ(subtitle(), "ВАЗ-2121 «Нива»");
  EXPECT_TRUE(menu_->Vaz21021->ActiveInHierarchy());
  EXPECT_EQ(shownCars(), 1);
  menu_->OnClickOk();
  // After OnClickOk the same button steps through the tracks instead of the cars, so the chosen
  // car must stay as it was while the subtitle changes to the second track's name.
  menu_->OnClickNext();
  engine_->RunFrames(2);
  EXPECT_EQ(subtitle(), "Широкие степи");
  EXPECT_TRUE(menu_->Track2->ActiveInHierarchy());
  EXPECT_FALSE(menu_->Track1->ActiveInHierarchy());
  EXPECT_TRUE(menu_->Vaz21021->ActiveInHierarchy()) << "the chosen car stays on its turntable";
}

}  // namespace
}  // namespace gr
