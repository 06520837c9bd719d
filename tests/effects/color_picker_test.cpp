/*
 * Builds small scenes from the colour picker's parts and follows one colour through them as
 * messages. The first test puts recorders around a lone hue strip to see the raw messages: a
 * colour coming in becomes a drag point, a drag going out becomes a hue for the whole picker. The
 * second wires up the real components, so a value travels from the indicator to the thumbs at the
 * start, and from a drag back to the indicator. The last needs no scene and checks the HSB and RGB
 * conversions in each direction.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "effects/color_hue_picker.hpp"
#include "effects/color_indicator.hpp"
#include "effects/color_saturation_brightness_picker.hpp"
#include "effects/draggable.hpp"
#include "effects/hsb_color.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

/// Receives every message named in `names` and keeps it.
struct Recorder : Component {
  explicit Recorder(std::vector<std::string> n) : names(std::move(n)) {}
  // The result counts towards what SendMessage returns. The recorder on the strip doesn't list
  // "SetColor", so it answers false there and the expected count of 1 is the picker's alone.
  bool OnMessage(std::string_view name, const std::any& value) override {
    for (const auto& n : names)
      if (n == name) {
        // The name arrives as a view that need not outlive the call, so the recorder keeps its own
        // string.
        got.push_back({std::string(name), value});
        return true;
      }
    return false;
  }
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::any>> got;
};

TEST(ColorHuePicker, ColourMovesTheDragPointAndADragBroadcastsTheHue) {
  Engine engine;
  Recorder *onStrip = nullptr, *onParent = nullptr, *belowSibling = nullptr, *outside = nullptr;
  SceneObject* strip = nullptr;
  engine.RegisterScene("S", [&](Scene& s) {
    SceneObject* root = s.CreateObject("Canvas");
    // Sits one level above the picker, where a broadcast started too high in the tree would be
    // caught.
    outside = root->AddComponent<Recorder>(std::vector<std::string>{"SetHue"});
    SceneObject* picker = s.CreateObject("Picker", root);
    onParent = picker->AddComponent<Recorder>(std::vector<std::string>{"SetHue"});
    strip = s.CreateObject("HueStrip", picker);
    strip->AddComponent<ColorHuePicker>();
    onStrip = strip->AddComponent<Recorder>(std::vector<std::string>{"SetDragPoint", "SetHue"});
    SceneObject* field = s.CreateObject("Field", picker);
    // A grandchild of the picker in another branch than the strip: it hears the hue only if the
    // broadcast goes down through the whole subtree, past an object with no receiver of its own.
    belowSibling = s.CreateObject("Inner", field)->AddComponent<Recorder>(std::vector<std::string>{"SetHue"});
  });
  engine.LoadSceneNow("S");

  EXPECT_EQ(strip->SendMessage("SetColor", HSBColor(0.25f, 0.5f, 0.75f)), 1);
  ASSERT_EQ(onStrip->got.size(), 1u);
  EXPECT_EQ(onStrip->got[0].first, "SetDragPoint");
  EXPECT_EQ(std::any_cast<Vec3>(onStrip->got[0].second), Vec3(0.25f, 0, 0));

  // Drops the "SetDragPoint" from above, so that the size check below counts only what the drag
  // caused.
  onStrip->got.clear();
  strip->SendMessage("OnDrag", Vec3(0.6f, 0.3f, 0));
  for (Recorder* r : {onParent, onStrip, belowSibling}) {
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].first, "SetHue");
    // any_cast throws unless the stored type is exactly float, so this pins the type of the
    // message's value as well as the number. The drag's y of 0.3 plays no part.
    EXPECT_EQ(std::any_cast<float>(r->got[0].second), 0.6f);
  }
  EXPECT_TRUE(outside->got.empty()) << "the broadcast starts at the strip's parent";
}

TEST(ColorPicker, IndicatorAnnouncesItsColourAndTheStripDragChangesItsHue) {
  Engine engine;
  SceneObject *strip = nullptr, *thumb = nullptr;
  ColorIndicator* indicator = nullptr;
  ColorSaturationBrightnessPicker* field = nullptr;
  Draggable *hueDrag = nullptr, *fieldDrag = nullptr;
  engine.RegisterScene("S", [&](Scene& s) {
    SceneObject* picker = s.CreateObject("Picker");
    strip = s.CreateObject("HueStrip", picker);
    hueDrag = strip->AddComponent<Draggable>();
    hueDrag->fixY = true;
    strip->AddComponent<ColorHuePicker>();
    thumb = s.CreateObject("Thumb", strip);
    thumb->AddComponent<UiRect>();
    hueDrag->thumb = thumb;
    SceneObject* sb = s.CreateObject("Field", picker);
    fieldDrag = sb->AddComponent<Draggable>();
    field = sb->AddComponent<ColorSaturationBrightnessPicker>();
    sb->AddComponent<Image>();
    SceneObject* ind = s.CreateObject("Indicator", picker);
    ind->AddComponent<Image>();
    indicator = ind->AddComponent<ColorIndicator>();
    // Set before the first frame, because the indicator announces its colour when it starts.
    indicator->color = HSBColor(0.4f, 0.5f, 0.8f);
  });
  engine.LoadSceneNow("S");
  engine.RunFrames(1);
  // The start announced the colour: both thumbs stand at it.
  EXPECT_FLOAT_EQ(hueDrag->Point().x, 0.4f);
  EXPECT_FLOAT_EQ(thumb->GetComponent<UiRect>()->anchorMin.x, 0.4f);
  EXPECT_FLOAT_EQ(fieldDrag->Point().x, 0.5f);
  EXPECT_FLOAT_EQ(fieldDrag->Point().y, 0.8f);
  EXPECT_FLOAT_EQ(field->Hue(), 0.4f);

  // Beginning a drag already moves the point, without waiting for DragTo: 0.6 reaches both the
  // indicator and the field.
  hueDrag->BeginDrag(Vec3(0.6f, 0.9f, 0));
  EXPECT_FLOAT_EQ(indicator->color.h, 0.6f);
  EXPECT_FLOAT_EQ(field->Hue(), 0.6f);
  EXPECT_FLOAT_EQ(hueDrag->Point().y, 0.5f) << "fixY keeps the thumb on the strip";
  hueDrag->DragTo(Vec3(1.5f, 0, 0));  // past the end: held at the end of the strip
  EXPECT_FLOAT_EQ(indicator->color.h, 1.0f);
  hueDrag->EndDrag();
  hueDrag->DragTo(Vec3(0.1f, 0, 0));
  EXPECT_FLOAT_EQ(indicator->color.h, 1.0f) << "no drag after EndDrag";

  // The far corner means full saturation and full brightness. With the hue still held at 1.0 from
  // the strip's drag, the result is pure red.
  fieldDrag->BeginDrag(Vec3(1, 1, 0));
  EXPECT_EQ(indicator->gameObject().GetComponent<Image>()->color, (Color{1, 0, 0, 1}));
}

// The last row worked through: the largest component is the brightness, 0.8, the smallest is 0.8 *
// (1 - 0.5) = 0.4, and hue 0.5 lies opposite red, so red takes the 0.4. Greys and black have no
// hue of their own; their rows use 0, which is what FromColor must give back.
TEST(HSBColor, ConvertsToAndFromRgb) {
  const struct {
    HSBColor hsb;
    Color rgb;
  } cases[] = {
      {{0, 1, 1}, {1, 0, 0, 1}},
      {{1.0f / 3, 1, 1}, {0, 1, 0, 1}},
      {{2.0f / 3, 1, 1}, {0, 0, 1, 1}},
      {{5.0f / 6, 1, 1}, {1, 0, 1, 1}},
      {{0, 0, 1}, {1, 1, 1, 1}},
      {{0, 0, 0}, {0, 0, 0, 1}},
      {{0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0.5f, 0.5f, 0.8f}, {0.4f, 0.8f, 0.8f, 1}},
  };
  for (const auto& c : cases) {
    const Color rgb = c.hsb.ToColor();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-5f) << "h " << c.hsb.h << " component " << i;
    // Starts from the table's colour and not from the `rgb` just computed, so an error in one
    // direction can't be cancelled by the same error in the other. This is also why hue 1 isn't in
    // the table: red comes back as hue 0.
    const HSBColor back = HSBColor::FromColor(c.rgb);
    EXPECT_NEAR(back.h, c.hsb.h, 1e-5f);
    EXPECT_NEAR(back.s, c.hsb.s, 1e-5f);
    EXPECT_NEAR(back.b, c.hsb.b, 1e-5f);
    EXPECT_NEAR(back.a, c.hsb.a, 1e-5f);
  }
  // A hue of 1 closes the circle at red.
  EXPECT_EQ(HSBColor(1, 1, 1).ToColor(), (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace gr
