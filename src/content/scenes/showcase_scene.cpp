/*
 * Builds a demonstration scene entirely in code and registers the builder function with the engine
 * by name. BuildShowcase runs in a fixed order: the localizer, then camera and ground, then three
 * models, whose references are collected for the Gui panel, and last the canvas with its colour
 * labels and picker. The small mesh helpers each return one finished mesh, placed so that models
 * at y = 0 stand on the ground.
 */
#include "content/scenes/showcase_scene.hpp"

#include <string>
#include <vector>

#include "content/geometry/mesh_builder.hpp"
#include "effects/adaptive_color.hpp"
#include "effects/blinking_text.hpp"
#include "effects/color_hue_picker.hpp"
#include "effects/color_indicator.hpp"
#include "effects/color_saturation_brightness_picker.hpp"
#include "effects/draggable.hpp"
#include "effects/gui.hpp"
#include "effects/text_floating.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// Constant data only; BuildShowcase turns each entry into a material when it fills the panel.
struct SkyMaterial {
  const char* name;
  Color color;
};

// The skies the panel offers, in button order.
constexpr SkyMaterial kSkies[] = {
    {"SkyDay", {0.45f, 0.68f, 0.95f, 1}},   {"SkyDusk", {0.93f, 0.52f, 0.32f, 1}},
    {"SkyNight", {0.08f, 0.10f, 0.25f, 1}}, {"SkyOvercast", {0.62f, 0.65f, 0.70f, 1}},
    {"SkyDawn", {0.96f, 0.74f, 0.78f, 1}},
};

// The centre is raised by the half height, so the box stands on y = 0 and reaches 0.75 + 0.75 =
// 1.5.
MeshPtr BoxMesh() {
  MeshBuilder b;
  b.Box(0, {0, 0.75f, 0}, {0.75f, 0.75f, 0.75f});
  return b.Build();
}

MeshPtr CylinderMesh() {
  MeshBuilder b;
  b.CylinderY(0, {0, 0, 0}, 0.7f, 0.7f, 1.6f, 24);
  return b.Build();
}

// A cylinder whose top radius is zero closes to a point, which gives the cone without a builder
// call of its own.
MeshPtr ConeMesh() {
  MeshBuilder b;
  b.CylinderY(0, {0, 0, 0}, 0.8f, 0.0f, 1.8f, 24);
  return b.Build();
}

// The centre lies one half thickness below zero, which puts the top face exactly at y = 0, where
// the models stand.
MeshPtr GroundMesh() {
  MeshBuilder b;
  b.Box(0, {0, -0.05f, 0}, {12.0f, 0.05f, 12.0f});
  return b.Build();
}

/// A label tinted and translated by the colour in its parent's name ("LabelRed").
void ColourLabel(Scene& s, SceneObject* canvas, const std::string& colour, float y) {
  // The colour word goes into the holder's name as well as the label's text. AdaptiveColor sits on
  // the child and reads the parent's name, so this level of nesting and the "Label" prefix must
  // stay.
  SceneObject* holder = s.CreateObject("Label" + colour, canvas);
  Place(holder, {0, 0.5f}, {0, 0.5f}, {20, y}, {180, 40});
  SceneObject* text = s.CreateObject("Text", holder);
  auto* r = text->AddComponent<UiRect>();
  // Anchors at opposite corners with zero insets stretch the text over the whole 180 x 40 holder.
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->offset = {0, 0};
  r->size = {0, 0};
  text->AddComponent<Image>();
  text->AddComponent<TextLabel>(colour);
  text->AddComponent<AdaptiveColor>();
}

/// Hue strip, saturation-brightness field and the indicator of the picked colour.
void ColourPicker(Scene& s, SceneObject* canvas) {
  // The parts are stacked downwards inside the 260 high picker: the field takes 0 to 180, the
  // strip 190 to 214 and the indicator 224 to 254. Changing one height means moving the parts
  // below it.
  SceneObject* picker = s.CreateObject("ColorPicker", canvas);
  Place(picker, {1, 0.5f}, {1, 0.5f}, {-20, 40}, {240, 260});

  SceneObject* field = s.CreateObject("SaturationBrightness", picker);
  Place(field, {0.5f, 0}, {0.5f, 0}, {0, 0}, {240, 180});
  field->AddComponent<Image>()->sprite = "saturation-brightness";
  auto* fieldDrag = field->AddComponent<Draggable>();
  field->AddComponent<ColorSaturationBrightnessPicker>();
  SceneObject* fieldThumb = s.CreateObject("SaturationBrightnessThumb", field);
  Place(fieldThumb, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {14, 14});
  fieldThumb->AddComponent<Image>()->sprite = "round";
  fieldDrag->thumb = fieldThumb;

  SceneObject* strip = s.CreateObject("HueStrip", picker);
  Place(strip, {0.5f, 0}, {0.5f, 0}, {0, 190}, {240, 24});
  strip->AddComponent<Image>()->sprite = "hue-strip";
  auto* hueDrag = strip->AddComponent<Draggable>();
  // Hue is a single value along the strip's width, so the drag is held vertically; the field above
  // leaves both axes free.
  hueDrag->fixY = true;
  strip->AddComponent<ColorHuePicker>();
  SceneObject* hueThumb = s.CreateObject("HueThumb", strip);
  Place(hueThumb, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {8, 30});
  hueThumb->AddComponent<Image>();
  hueDrag->thumb = hueThumb;

  SceneObject* indicator = s.CreateObject("ColorIndicator", picker);
  Place(indicator, {0.5f, 0}, {0.5f, 0}, {0, 224}, {60, 30});
  indicator->AddComponent<Image>();
  indicator->AddComponent<ColorIndicator>()->color = HSBColor(0.58f, 0.7f, 0.9f);

  SceneObject* hint = s.CreateObject("PickerHint", picker);
  // The pivot is the hint's bottom edge and the anchor the picker's top edge, so the hint lies
  // outside the picker, 8 above it.
  Place(hint, {0.5f, 0}, {0.5f, 1}, {0, -8}, {240, 30});
  hint->AddComponent<TextLabel>("Pick a colour")->fontSize = 20.0f;
  hint->AddComponent<CanvasRenderer>();
  hint->AddComponent<BlinkingText>();
}

void BuildShowcase(Scene& s) {
  // First, so the language and the dictionary are set before the labels translate.
  s.CreateObject("Localization")->AddComponent<Localizer>();

  SceneObject* camera = s.CreateObject("Main Camera");
  const Vec3 eye{0.0f, 3.2f, -8.5f};
  // LookRotation takes a direction, hence target minus eye: (0, -2.3, 8.5), which tilts the view
  // down by about 15 degrees.
  camera->SetPositionAndRotation(eye, LookRotation(Vec3{0.0f, 0.9f, 0.0f} - eye));
  camera->AddComponent<Camera>();

  SceneObject* ground = s.CreateObject("Ground");
  ground->AddComponent<MeshRenderer>(
      GroundMesh(), std::vector<MaterialPtr>{MakeMaterial("ShowroomFloor", {0.3f, 0.3f, 0.32f, 1})});

  const MaterialPtr plinth = MakeMaterial("ShowroomPlinth", {0.8f, 0.8f, 0.8f, 1});
  const struct {
    const char* name;
    MeshPtr mesh;
    float x;
  } models[] = {{"ShowcaseBox", BoxMesh(), -2.6f},
                {"ShowcaseCylinder", CylinderMesh(), 0.0f},
                {"ShowcaseCone", ConeMesh(), 2.6f}};
  // Filled in table order (box, cylinder, cone), so an index into the panel's models follows that
  // order too.
  std::vector<Ref<SceneObject>> modelRefs;
  for (const auto& m : models) {
    SceneObject* o = s.CreateObject(m.name);
    o->SetPosition({m.x, 0.0f, 0.0f});
    o->AddComponent<MeshRenderer>(m.mesh, std::vector<MaterialPtr>{plinth});
    modelRefs.push_back(o);
  }

  SceneObject* title = s.CreateObject("ShowcaseTitle");
  title->SetPosition({0.0f, 3.0f, 0.0f});
  title->AddComponent<WorldTextLabel>("Garage Racer");
  title->AddComponent<TextFloating>();

  auto* panel = s.CreateObject("ShowcasePanel")->AddComponent<Gui>();
  // Materials are appended in table order, because the panel's buttons follow the list's order.
  for (const auto& sky : kSkies) panel->mats.push_back(MakeMaterial(sky.name, sky.color));
  panel->models = modelRefs;

  SceneObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  // Translates the labels below it when it starts (the picker's hint; the colour labels translate
  // themselves).
  canvas->AddComponent<Localizer>();
  // Steps of 60 between labels 40 high leave gaps of 20, centred on the middle of the screen's
  // left edge.
  ColourLabel(s, canvas, "Red", -60);
  ColourLabel(s, canvas, "Blue", 0);
  ColourLabel(s, canvas, "Green", 60);
  ColourPicker(s, canvas);
}

}  // namespace

void RegisterShowcaseScene(Engine& engine) { engine.RegisterScene("SceneShowcase", BuildShowcase); }

}  // namespace gr
