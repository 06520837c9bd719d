// The garage showroom. Sections: option lists; meshes (plinth, track miniature); showcases;
// camera glide; widgets; the scene.
//
// Layout in the world: the five cars stand on plinths in a row along +X at z = 0, the eight track
// miniatures on stands in a row behind them at z = kTrackRowZ; every showcase faces +Z, so the
// follow camera (behind its target along the target's forward) looks at each from the same side.
#include "content/scenes/menu_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ads/top_banner_ads.hpp"
#include "cars/car_catalogue.hpp"
#include "content/data/track_data.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "content/scenes/car_models.hpp"
#include "localisation/localizer.hpp"
#include "menu/menu_script.hpp"
#include "menu/touch_layout_options.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/draw_group.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"

namespace gr {

// --- option lists

const std::vector<std::string>& MenuColorOptions() {
  static const std::vector<std::string> options{"Red", "Blue", "Magenta", "White", "Black", "Green"};
  return options;
}

const std::vector<std::string>& MenuLapOptions() {
  static const std::vector<std::string> options{"1", "2", "3", "5", "10"};
  return options;
}

// Every track's grid has at least 12 slots, and 11 opponents are well inside the name pool.
const std::vector<std::string>& MenuRacerOptions() {
  static const std::vector<std::string> options{"1", "2", "4", "6", "8", "12"};
  return options;
}

namespace {

constexpr float kCarSpacing = 10.0f;
constexpr float kTrackSpacing = 10.0f;
constexpr float kTrackRowZ = 30.0f;
constexpr float kPlinthTop = 0.3f;
/// Side of the square a track miniature is scaled into.
constexpr float kMiniatureSize = 3.6f;

struct TrackShowcase {
  Track track;
  const char* title;  // a dictionary key
};
// In Track order, as MenuScript's Track1..Track8.
constexpr TrackShowcase kTracks[] = {
    {Track::RodnyeProstory, "Home place"},  {Track::Desert, "Wild desert"},
    {Track::Mountain, "High mountain"},     {Track::SnowHills, "Snow hills"},
    {Track::AmazingField, "Amazing field"}, {Track::Plato, "Plato"},
    {Track::Kraya, "Nice place"},           {Track::DistantTown, "Distant town"},
};

// --- meshes

MeshPtr PlinthMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b(2);
    b.CylinderY(0, {0, 0, 0}, 3.0f, 3.0f, kPlinthTop - 0.04f, 40);
    b.CylinderY(1, {0, kPlinthTop - 0.04f, 0}, 3.0f, 2.95f, 0.04f, 40);
    return b.Build();
  }();
  return mesh;
}

MeshPtr FloorMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b;
    b.Box(0, {30.0f, -0.05f, 15.0f}, {80.0f, 0.05f, 60.0f});
    return b.Build();
  }();
  return mesh;
}

MeshPtr StandMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b;
    b.Box(0, {0, 0.7f, 0}, {0.12f, 0.7f, 0.12f});
    b.Box(0, {0, 0.02f, 0}, {0.8f, 0.02f, 0.8f});
    return b.Build();
  }();
  return mesh;
}

// The closed Catmull-Rom curve through the control points, `perSegment` samples a segment.
std::vector<Vec2> SmoothLoop(const std::vector<Vec2>& points, int perSegment) {
  std::vector<Vec2> out;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 &p0 = points[(i + n - 1) % n], &p1 = points[i], &p2 = points[(i + 1) % n],
               &p3 = points[(i + 2) % n];
    for (int k = 0; k < perSegment; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(perSegment);
      const float t2 = t * t, t3 = t2 * t;
      out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                            (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
    }
  }
  return out;
}

// A flat miniature of a circuit in the XZ plane, centred and scaled into kMiniatureSize:
// slot 0 the ground plate, slot 1 the road ribbon, slot 2 the start line.
MeshPtr MiniatureMesh(const std::vector<Vec2>& route, float roadWidth, int start) {
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec2& p : route) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const Vec2 centre = 0.5f * (lo + hi);
  const float extent = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
  const float scale = kMiniatureSize / extent;
  const float halfWidth = std::max(0.5f * roadWidth * scale, 0.06f);

  MeshBuilder b(3);
  const Vec3 up = kWorldUp;
  const float plate = 0.5f * kMiniatureSize + 0.4f;
  b.Box(0, {0, -0.05f, 0}, {plate, 0.05f, plate});

  const std::vector<Vec2> curve = SmoothLoop(route, 12);
  const size_t n = curve.size();
  auto at = [&](size_t i) {
    const Vec2 p = (curve[i % n] - centre) * scale;
    return Vec3(p.x, 0.01f, p.y);
  };
  auto side = [&](size_t i) {
    const Vec3 d = at(i + 1) - at(i + n - 1);
    return glm::length(d) > 1e-6f ? glm::normalize(glm::cross(d, up)) * halfWidth : Vec3(0.0f);
  };
  for (size_t i = 0; i < n; ++i) {
    const Vec3 a = at(i), c = at(i + 1);
    const Vec3 sa = side(i), sc = side(i + 1);
    b.OrientedQuad(1, a - sa, a + sa, c + sc, c - sc, up);
  }
  // The start line across the road at the start control point.
  const size_t s = static_cast<size_t>(std::clamp(start, 0, static_cast<int>(route.size()) - 1)) * 12;
  const Vec3 p = at(s) + Vec3(0, 0.01f, 0);
  const Vec3 across = side(s) * 1.15f;
  const Vec3 along =
      glm::length(at(s + 1) - at(s)) > 1e-6f ? glm::normalize(at(s + 1) - at(s)) * 0.05f : Vec3(0.0f);
  b.OrientedQuad(2, p - across - along, p + across - along, p + across + along, p - across + along, up);
  return b.Build();
}

// --- showcases

// A scene object with a mesh and its materials.
SceneObject* MeshObject(Scene& s, const std::string& name, SceneObject* parent, MeshPtr mesh,
                        std::vector<MaterialPtr> materials) {
  SceneObject* o = s.CreateObject(name, parent);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(materials));
  return o;
}

// Lowest point of every mesh below `o`, in world units.
float LowestPoint(const SceneObject& o) {
  float lowest = std::numeric_limits<float>::max();
  std::vector<MeshRenderer*> renderers;
  o.GetComponentsInChildren(renderers);
  for (MeshRenderer* r : renderers) {
    const MeshPtr& mesh = r->GetMesh();
    if (!mesh) continue;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 local{(corner & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                       (corner & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                       (corner & 4) ? mesh->boundsMax.z : mesh->boundsMin.z};
      lowest = std::min(lowest, r->gameObject().TransformPoint(local).y);
    }
  }
  return lowest == std::numeric_limits<float>::max() ? 0.0f : lowest;
}

// A car of `model` for show: the race template's body and wheels without its driving parts, so
// it stands still and nothing in it looks for a race.
SceneObject* ShowroomCar(Scene& s, CarModel model, SceneObject* showcase) {
  SceneObject* car =
      s.Instantiate(MakeCarTemplate(model, CarTemplateKind::Traffic), {0, 0, 0}, Quat(1, 0, 0, 0));
  if (!car) return nullptr;
  // Its drawing stays: the merged mesh and the blob.
  std::vector<Component*> parts;
  for (const auto& c : car->AllComponents())
    if (c.get() != car->GetComponent<DrawGroup>() && c.get() != car->GetComponent<BlobShadow>())
      parts.push_back(c.get());
  for (Component* c : parts) car->RemoveComponent(c);
  car->SetParent(showcase, false);
  // Three-quarter view from the camera's side, wheels on the plinth.
  car->SetLocalRotation(AngleAxis(215.0f, kWorldUp));
  car->SetLocalPosition({0, 0, 0});
  car->SetLocalPosition({0, kPlinthTop - (LowestPoint(*car) - showcase->Position().y), 0});
  return car;
}

SceneObject* CarShowcase(Scene& s, SceneObject* parent, CarModel model, const char* name, int index,
                         const MaterialPtr& plinth, const MaterialPtr& plinthTop) {
  SceneObject* showcase = s.CreateObject(name, parent);
  showcase->SetPosition({kCarSpacing * static_cast<float>(index), 0, 0});
  ShowroomCar(s, model, showcase);  // the first child: MenuScript paints it
  MeshObject(s, "Plinth", showcase, PlinthMesh(), {plinth, plinthTop});
  return showcase;
}

// The route of a track from its data file; a file that cannot be read gives a plain oval, so one
// bad file costs only its miniature (the track scene itself reports the file).
struct MiniatureRoute {
  std::vector<Vec2> points;
  float roadWidth = 13.0f;
  int start = 0;
  Color ground{0.35f, 0.5f, 0.3f, 1};
};

MiniatureRoute LoadMiniature(Track track) {
  MiniatureRoute route;
  const std::string& scene = MenuScript::SceneNameOf(track);
  try {
    TrackData data = LoadTrackData(TrackAssetDir() + "/" + scene + ".track");
    route.points = data.points;
    route.roadWidth = data.roadWidth;
    route.start = data.start;
    route.ground = data.environment.groundColor * data.terrain.tint;
    route.ground.w = 1.0f;
  } catch (const std::exception& e) {
    Log::Write("showroom: no miniature of " + scene + " (" + e.what() + ")");
    for (int i = 0; i < 8; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
      route.points.push_back({std::cos(a) * 300.0f, std::sin(a) * 160.0f});
    }
  }
  return route;
}

SceneObject* TrackShowcaseObject(Scene& s, SceneObject* parent, const TrackShowcase& t, int index,
                                 const MaterialPtr& road, const MaterialPtr& line, const MaterialPtr& stand) {
  SceneObject* showcase = s.CreateObject("Track" + std::to_string(index + 1), parent);
  showcase->SetPosition({kTrackSpacing * static_cast<float>(index), 0, kTrackRowZ});
  const MiniatureRoute route = LoadMiniature(t.track);
  SceneObject* miniature =
      MeshObject(s, "Miniature", showcase, MiniatureMesh(route.points, route.roadWidth, route.start),
                 {MakeMaterial("MiniatureGround", route.ground), road, line});
  // Tilted towards the camera, which looks at it from behind and a little above.
  miniature->SetLocalPosition({0, 1.6f, 2.5f});
  miniature->SetLocalRotation(AngleAxis(-50.0f, kRight));
  miniature->GetComponent<MeshRenderer>()->castShadow = false;
  MeshObject(s, "Stand", showcase, StandMesh(), {stand})->SetLocalPosition({0, 0, 2.5f});
  SceneObject* label = s.CreateObject("TrackTitle", showcase);
  label->SetLocalPosition({0, -0.4f, 1.0f});
  label->AddComponent<WorldTextLabel>(t.title)->fontSize = 30.0f;
  return showcase;
}

// --- camera glide

// The follow camera jumps when its target changes; in the showroom the rig glides there instead.
// Runs after the FollowCamera on the same object (added after it), easing from last frame's pose
// towards the pose the FollowCamera has just set.
class ShowroomGlide : public Component {
 public:
  float speed = 3.0f;  // 1/s

  void LateUpdate() override {
    SceneObject& rig = gameObject();
    const Vec3 goal = rig.Position();
    const Quat goalRotation = rig.Rotation();
    if (!placed) {
      placed = true;
    } else {
      const float k = 1.0f - std::exp(-speed * std::max(Time().deltaTime, 0.0f));
      rig.SetPositionAndRotation(position + (goal - position) * k, glm::slerp(rotation, goalRotation, k));
    }
    position = rig.Position();
    rotation = rig.Rotation();
  }

 private:
  bool placed = false;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
};

// --- widgets

// Fills its parent.
void Stretch(SceneObject* o) {
  auto* r = o->AddComponent<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->offset = {0, 0};
  r->size = {0, 0};
}

SceneObject* MenuButton(Scene& s, SceneObject* parent, const std::string& name, const std::string& caption,
                        Color color, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size,
                        SceneObject** captionObject = nullptr) {
  SceneObject* b = s.CreateObject(name, parent);
  Place(b, anchor, pivot, offset, size);
  b->AddComponent<Image>()->color = color;
  b->AddComponent<Button>();
  SceneObject* text = s.CreateObject(name + "Text", b);
  Stretch(text);
  auto* label = text->AddComponent<RichTextLabel>(caption);
  label->fontSize = 28.0f;
  if (captionObject) *captionObject = text;
  return b;
}

// A caption label ("Car color") above a control at `y` in a side panel.
SceneObject* PanelLabel(Scene& s, SceneObject* panel, const std::string& name, const std::string& text,
                        float y) {
  SceneObject* o = s.CreateObject(name, panel);
  Place(o, {0, 0}, {0, 0}, {0, y}, {280, 30});
  auto* label = o->AddComponent<TextLabel>(text);
  label->fontSize = 22.0f;
  label->align = TextAlign::Left;
  return o;
}

SceneObject* PanelDropdown(Scene& s, SceneObject* panel, const std::string& name,
                           const std::vector<std::string>& options, float y) {
  SceneObject* o = s.CreateObject(name, panel);
  Place(o, {0, 0}, {0, 0}, {0, y}, {280, 48});
  auto* dropdown = o->AddComponent<Dropdown>();
  dropdown->options = options;
  SceneObject* caption = s.CreateObject("Label", o);
  auto* r = caption->AddComponent<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->offset = {14, 0};
  r->size = {48, 0};
  auto* label = caption->AddComponent<TextLabel>(options.empty() ? std::string() : options.front());
  label->fontSize = 24.0f;
  label->align = TextAlign::Left;
  dropdown->caption = caption;
  return o;
}

SceneObject* SidePanel(Scene& s, SceneObject* canvas, const std::string& name, Vec2 anchor, Vec2 pivot,
                       Vec2 offset) {
  SceneObject* panel = s.CreateObject(name, canvas);
  Place(panel, anchor, pivot, offset, {280, 310});
  return panel;
}

// --- the scene

void BuildMenu(Scene& s) {
  s.Environment().skyTop = {0.16f, 0.18f, 0.24f, 1};
  s.Environment().skyHorizon = {0.42f, 0.44f, 0.5f, 1};
  s.Environment().groundColor = {0.2f, 0.2f, 0.22f, 1};
  s.Environment().fogDensity = 0.004f;
  s.Environment().fogColor = {0.3f, 0.32f, 0.37f, 1};

  // Everything the player reads stands below the Localizer, which starts first, so the labels
  // are translated before the menu fills its captions.
  SceneObject* root = s.CreateObject("Garage");
  root->AddComponent<Localizer>();
  s.CreateObject("Ads", root)->AddComponent<TopBannerAds>();

  MeshObject(s, "Floor", root, FloorMesh(),
             {MakeMaterial("GarageFloor", {0.32f, 0.33f, 0.35f, 1}, "concrete")});

  auto* menu = s.CreateObject("Menu", root)->AddComponent<MenuScript>();

  // Camera rig; the two world labels ride with it so they stay in view at every showcase.
  SceneObject* rig = s.CreateObject("CarCameraRig", root);
  rig->SetPosition({0, 2.8f, -7.5f});
  rig->AddComponent<Camera>()->fieldOfView = 55.0f;
  auto* follow = rig->AddComponent<FollowCamera>();
  follow->distance = 7.5f;
  follow->height = 2.6f;
  follow->lookHeight = 1.1f;
  rig->AddComponent<ShowroomGlide>();
  menu->CarCameraRig = rig;
  SceneObject* title = s.CreateObject("GameNameText", rig);
  title->SetLocalPosition({0, 2.1f, 8.0f});
  title->AddComponent<WorldTextLabel>("Garage Racer")->fontSize = 64.0f;
  menu->GameNameText = title;
  SceneObject* subtitle = s.CreateObject("SubtitleText", rig);
  subtitle->SetLocalPosition({0, 1.55f, 8.0f});
  subtitle->AddComponent<WorldTextLabel>("2107 · 21099 · 2108 · Niva · 469")->fontSize = 26.0f;
  menu->SubtitleText = subtitle;

  // Cars, in the showroom's order.
  SceneObject* cars = s.CreateObject("Cars", root);
  const MaterialPtr plinth = MakeMaterial("Plinth", {0.55f, 0.56f, 0.6f, 1});
  const MaterialPtr plinthTop = MakeMaterial("PlinthTop", {0.8f, 0.8f, 0.82f, 1});
  plinthTop->gloss = 0.6f;
  menu->Vaz2107 = CarShowcase(s, cars, CarModel::Vaz2107, "Vaz2107", 0, plinth, plinthTop);
  menu->Vaz21021 = CarShowcase(s, cars, CarModel::VazNiva, "Vaz21021", 1, plinth, plinthTop);
  menu->Vaz21099 = CarShowcase(s, cars, CarModel::Vaz21099, "Vaz21099", 2, plinth, plinthTop);
  menu->Vaz2108 = CarShowcase(s, cars, CarModel::Vaz2108, "Vaz2108", 3, plinth, plinthTop);
  menu->Uaz469 = CarShowcase(s, cars, CarModel::Uaz469, "Uaz469", 4, plinth, plinthTop);

  // Tracks.
  SceneObject* tracks = s.CreateObject("Tracks", root);
  const MaterialPtr road = MakeMaterial("MiniatureRoad", {0.18f, 0.18f, 0.2f, 1});
  const MaterialPtr line = MakeMaterial("MiniatureStart", {1, 1, 1, 1});
  const MaterialPtr stand = MakeMaterial("MiniatureStand", {0.25f, 0.25f, 0.28f, 1});
  Ref<SceneObject>* trackFields[] = {&menu->Track1, &menu->Track2, &menu->Track3, &menu->Track4,
                                     &menu->Track5, &menu->Track6, &menu->Track7, &menu->Track8};
  for (int i = 0; i < 8; ++i)
    *trackFields[i] = TrackShowcaseObject(s, tracks, kTracks[i], i, road, line, stand);

  // The screen: side panels at the screen's edges and the browsing buttons at the bottom centre,
  // so the middle stays free for the showcase from 4:3 to 21:9.
  SceneObject* canvas = s.CreateObject("Canvas", root);
  canvas->AddComponent<Canvas>();

  const Color dark{0.12f, 0.14f, 0.18f, 0.85f};
  const Color accent{0.9f, 0.55f, 0.1f, 1};
  SceneObject* okText = nullptr;
  menu->ButtonPrev =
      MenuButton(s, canvas, "ButtonPrev", "<", dark, {0.5f, 1}, {0.5f, 1}, {-190, -28}, {110, 72});
  menu->ButtonOk =
      MenuButton(s, canvas, "ButtonOk", "OK", accent, {0.5f, 1}, {0.5f, 1}, {0, -28}, {200, 72}, &okText);
  menu->ButtonOkText = okText;
  menu->ButtonNext =
      MenuButton(s, canvas, "ButtonNext", ">", dark, {0.5f, 1}, {0.5f, 1}, {190, -28}, {110, 72});
  menu->ButtonExit = MenuButton(s, canvas, "ButtonExit", "Exit", dark, {0, 0}, {0, 0}, {20, 20}, {140, 56});
  SceneObject* privacy = MenuButton(s, canvas, "ButtonPrivacyPolicy", "Privacy policy", {0, 0, 0, 0.35f},
                                    {0, 1}, {0, 1}, {20, -20}, {200, 40});
  privacy->FindChild("ButtonPrivacyPolicyText")->GetComponent<RichTextLabel>()->fontSize = 18.0f;
  Ref<MenuScript> menuRef(menu);
  privacy->GetComponent<Button>()->AddListener([menuRef] {
    if (MenuScript* m = menuRef.Get()) m->OnClickPrivacyPolicy();
  });

  SceneObject* prompt = s.CreateObject("SelectText", canvas);
  Place(prompt, {0.5f, 1}, {0.5f, 1}, {0, -112}, {640, 48});
  prompt->AddComponent<RichTextLabel>("Select your car")->fontSize = 34.0f;
  menu->SelectText = prompt;

  SceneObject* left = SidePanel(s, canvas, "CarPanel", {0, 0.5f}, {0, 0.5f}, {24, 0});
  PanelLabel(s, left, "CarColorLabel", "Car color", 0);
  menu->ColorDropDown = PanelDropdown(s, left, "ColorDropdown", MenuColorOptions(), 32);
  PanelLabel(s, left, "LapsCountLabel", "Laps count", 96);
  menu->LapCountDropDown = PanelDropdown(s, left, "LapCountDropdown", MenuLapOptions(), 128);
  PanelLabel(s, left, "RacersCountLabel", "Racers count", 192);
  menu->RacersCountDropDown = PanelDropdown(s, left, "RacersCountDropdown", MenuRacerOptions(), 224);

  SceneObject* right = SidePanel(s, canvas, "RacePanel", {1, 0.5f}, {1, 0.5f}, {-24, 0});
  SceneObject* namePanel = s.CreateObject("PlayerNameTextbox", right);
  Place(namePanel, {0, 0}, {0, 0}, {0, 0}, {280, 80});
  PanelLabel(s, namePanel, "PlayerNameLabel", "Your name", 0);
  SceneObject* nameInput = s.CreateObject("PlayerNameInput", namePanel);
  Place(nameInput, {0, 0}, {0, 0}, {0, 32}, {280, 48});
  nameInput->AddComponent<TextInput>()->characterLimit = 24;
  menu->PlayerNameText = nameInput;
  menu->PlayerNameTextbox = namePanel;
  PanelLabel(s, right, "PursuitLabel", "Pursuit", 96);
  SceneObject* pursuit = s.CreateObject("PursuitToggle", right);
  Place(pursuit, {0, 0}, {0, 0}, {0, 128}, {280, 48});
  pursuit->AddComponent<Toggle>();
  menu->PursuitToggle = pursuit;

  // Touch controls, below the race choices: a toggle with its label beside it.
  auto touchRow = [&](const char* name, const char* text, float y) {
    SceneObject* toggle = s.CreateObject(std::string(name) + "Toggle", right);
    Place(toggle, {0, 0}, {0, 0}, {0, y}, {48, 48});
    toggle->AddComponent<Toggle>();
    SceneObject* label = s.CreateObject(std::string(name) + "Label", right);
    Place(label, {0, 0}, {0, 0}, {60, y + 9}, {220, 30});
    auto* l = label->AddComponent<TextLabel>(text);
    l->fontSize = 20.0f;
    l->align = TextAlign::Left;
    return toggle;
  };
  auto* touch = root->AddComponent<TouchLayoutOptions>();
  touch->SwapSidesToggle = touchRow("SwapSides", "Swap sides", 196);
  touch->AutoAccelerateToggle = touchRow("AutoAccelerate", "Auto accelerate", 252);
}

}  // namespace

void BuildMenuScene(Scene& scene) { BuildMenu(scene); }

void RegisterMenuScene(Engine& engine) { engine.RegisterScene("SceneMainMenu", BuildMenu); }

}  // namespace gr
