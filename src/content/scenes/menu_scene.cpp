// The garage showroom. Sections: option lists; showcases; camera glide; widgets; the scene.
//
// Layout in the world: a garage with the turntable at its middle and the map table to its right
// (+X). The five car showcases all stand on the turntable and the eight track showcases on the
// map table; the ShowroomDirector shows the chosen one of each. Car showcases face +Z, so the
// follow camera (behind its target along the target's forward) looks at the car towards the
// back wall; track showcases face +X, so for the tracks the camera turns to the right.
#include "content/scenes/menu_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ads/top_banner_ads.hpp"
#include "cars/car_catalogue.hpp"
#include "content/data/track_data.hpp"
#include "content/geometry/garage_geometry.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "content/geometry/track_miniature.hpp"
#include "content/scenes/car_models.hpp"
#include "content/scenes/showroom_director.hpp"
#include "content/scenes/showroom_layout.hpp"
#include "localisation/localizer.hpp"
#include "menu/menu_script.hpp"
#include "menu/touch_layout_options.hpp"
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

// Where the map table stands, and the side of a track's model on it.
const Vec3 kMapTablePosition{kMapTableX, 0.0f, kMapTableZ};
constexpr float kMiniatureSize = 2.4f;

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
  // It stays one merged mesh; the plinth is its ground, so it has no blob of its own.
  std::vector<Component*> parts;
  for (const auto& c : car->AllComponents())
    if (c.get() != car->GetComponent<DrawGroup>()) parts.push_back(c.get());
  for (Component* c : parts) car->RemoveComponent(c);
  car->SetParent(showcase, false);
  // Three-quarter view from the camera's side (the director turns it from there), wheels on the
  // turntable.
  car->SetLocalRotation(AngleAxis(215.0f, kWorldUp));
  car->SetLocalPosition({0, 0, 0});
  car->SetLocalPosition({0, TurntableTop() - (LowestPoint(*car) - showcase->Position().y), 0});
  return car;
}

// Every car's showcase stands on the turntable; only the chosen one is shown.
SceneObject* CarShowcase(Scene& s, SceneObject* parent, CarModel model, const char* name) {
  SceneObject* showcase = s.CreateObject(name, parent);
  showcase->SetPosition({0, 0, 0});
  ShowroomCar(s, model, showcase);  // the first child: MenuScript paints it
  return showcase;
}

// A track's data file; one that cannot be read gives a plain oval, so one bad file costs only
// its model (the track scene itself reports the file).
TrackData LoadMiniature(Track track) {
  const std::string& scene = MenuScript::SceneNameOf(track);
  try {
    return LoadTrackData(TrackAssetDir() + "/" + scene + ".track");
  } catch (const std::exception& e) {
    Log::Write("showroom: no model of " + scene + " (" + e.what() + ")");
    TrackData oval;
    for (int i = 0; i < 8; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
      oval.points.push_back({std::cos(a) * 300.0f, std::sin(a) * 160.0f});
    }
    return oval;
  }
}

// Every track's showcase stands on the map table, facing +X; only the chosen one is shown.
SceneObject* TrackShowcaseObject(Scene& s, SceneObject* parent, Track track, int index) {
  SceneObject* showcase = s.CreateObject("Track" + std::to_string(index + 1), parent);
  showcase->SetPositionAndRotation(kMapTablePosition, AngleAxis(90.0f, kWorldUp));
  const TrackData data = LoadMiniature(track);
  SceneObject* model = MeshObject(s, "Miniature", showcase, TrackMiniatureMesh(data, kMiniatureSize),
                                  TrackMiniatureMaterials(data));
  // On the table's top, the model's north away from the camera.
  model->SetLocalPosition({0, MapTableTop() + 0.08f, 0});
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

// A side panel with a dark card behind its controls, so they read over whatever the room shows.
SceneObject* SidePanel(Scene& s, SceneObject* canvas, const WidgetPlacement& at) {
  SceneObject* panel = s.CreateObject(at.name, canvas);
  Place(panel, at.anchor, at.pivot, at.offset, at.size);
  SceneObject* card = s.CreateObject(at.name + "Card", panel);
  auto* r = card->AddComponent<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->offset = {-14, -12};
  r->size = {-14, -12};
  card->AddComponent<Image>()->color = {0.06f, 0.07f, 0.09f, 0.62f};
  return panel;
}

// --- the scene

void BuildMenu(Scene& s) {
  // Lit from above by the ceiling lamps: the "sun" falls steeply, the room's air is a little hazy.
  SceneEnvironment& env = s.Environment();
  env.skyTop = {0.16f, 0.17f, 0.2f, 1};
  env.skyHorizon = {0.3f, 0.31f, 0.34f, 1};
  env.groundColor = {0.25f, 0.25f, 0.27f, 1};
  env.sunDirection = {-0.35f, -0.82f, 0.45f};
  env.sunColor = {1.0f, 0.96f, 0.9f, 1};
  env.ambient = {0.25f, 0.26f, 0.29f, 1};
  env.fogDensity = 0.006f;
  env.fogColor = {0.2f, 0.21f, 0.23f, 1};
  env.drawSky = false;  // the room has walls and a ceiling all round

  const ShowroomLayout layout = LayoutShowroom(1280, 720);

  // Everything the player reads stands below the Localizer, which starts first, so the labels
  // are translated before the menu fills its captions.
  SceneObject* root = s.CreateObject("Garage");
  root->AddComponent<Localizer>();
  s.CreateObject("Ads", root)->AddComponent<TopBannerAds>();

  // The room, the turntable and the map table.
  auto mat = [](const char* name, Color c, float gloss, const char* texture = "", bool emissive = false) {
    MaterialPtr m = MakeMaterial(name, c, texture);
    m->gloss = gloss;
    m->emissive = emissive;
    return m;
  };
  std::vector<MaterialPtr> room(kGarageSlotCount);
  // The lamps' light is in the floor's texture, which is darker by kGarageFloorShade to make room.
  const float floorTint = 1.0f / kGarageFloorShade;
  room[kGarageFloor] = mat("GarageFloor", {0.36f * floorTint, 0.37f * floorTint, 0.39f * floorTint, 1}, 0.45f,
                           kGarageFloorTexture);
  room[kGarageWall] = mat("GarageWall", {0.66f, 0.63f, 0.57f, 1}, 0.1f, "concrete");
  room[kGarageWallLow] = mat("GarageWallLow", {0.2f, 0.27f, 0.33f, 1}, 0.2f);
  room[kGarageStripe] = mat("GarageStripe", {0.86f, 0.42f, 0.08f, 1}, 0.35f);
  room[kGarageDoor] = mat("GarageDoor", {0.5f, 0.53f, 0.56f, 1}, 0.5f);
  room[kGarageLamp] = mat("GarageLamp", {1.0f, 0.97f, 0.9f, 1}, 0.0f, "", true);
  room[kGarageMetal] = mat("GarageMetal", {0.3f, 0.31f, 0.33f, 1}, 0.6f);
  room[kGarageRubber] = mat("GarageRubber", {0.07f, 0.07f, 0.08f, 1}, 0.15f);
  room[kGarageWood] = mat("GarageWood", {0.55f, 0.4f, 0.27f, 1}, 0.2f, "wood");
  // Only the light thrown up from the floor reaches it: pale, so that it stays a dim grey.
  room[kGarageCeiling] = mat("GarageCeiling", {1.6f, 1.6f, 1.7f, 1}, 0.0f);
  SceneObject* garage = MeshObject(s, "Room", root, GarageRoomMesh(), room);
  garage->GetComponent<MeshRenderer>()->castShadow = false;

  std::vector<MaterialPtr> turntable(kTurntableSlotCount);
  turntable[kTurntableBase] = mat("TurntableBase", {0.16f, 0.17f, 0.19f, 1}, 0.5f);
  turntable[kTurntableLight] = mat("TurntableLight", {0.55f, 0.8f, 1.0f, 1}, 0.0f, "", true);
  turntable[kTurntableTop] = mat("TurntableTop", {0.26f, 0.27f, 0.3f, 1}, 0.75f);
  turntable[kTurntableMark] = mat("TurntableMark", {0.12f, 0.12f, 0.13f, 1}, 0.4f);
  MeshObject(s, "TurntableBase", root, TurntableBaseMesh(), turntable);
  SceneObject* turntableTop = MeshObject(s, "TurntableTop", root, TurntableTopMesh(), turntable);

  std::vector<MaterialPtr> table(kMapTableSlotCount);
  table[kMapTableWood] = mat("MapTableWood", {0.4f, 0.28f, 0.18f, 1}, 0.3f, "wood");
  table[kMapTableMetal] = room[kGarageMetal];
  MeshObject(s, "MapTable", root, MapTableMesh(), table)->SetPosition(kMapTablePosition);

  auto* menu = s.CreateObject("Menu", root)->AddComponent<MenuScript>();

  // Camera rig; the two world labels ride with it so they stay in view at every showcase.
  SceneObject* rig = s.CreateObject("CarCameraRig", root);
  rig->SetPosition({0, layout.car.height, -layout.car.distance});
  rig->AddComponent<Camera>()->fieldOfView = layout.fieldOfView;
  auto* follow = rig->AddComponent<FollowCamera>();
  follow->distance = layout.car.distance;
  follow->height = layout.car.height;
  follow->lookHeight = layout.car.lookHeight;
  rig->AddComponent<ShowroomGlide>();
  menu->CarCameraRig = rig;
  SceneObject* title = s.CreateObject("GameNameText", rig);
  title->SetLocalPosition(layout.title.localPosition);
  title->AddComponent<WorldTextLabel>("Garage Racer")->fontSize = layout.title.fontSize;
  menu->GameNameText = title;
  // The subtitle names the car or the track on show (the director fills it in).
  SceneObject* subtitle = s.CreateObject("SubtitleText", rig);
  subtitle->SetLocalPosition(layout.subtitle.localPosition);
  auto* subtitleLabel = subtitle->AddComponent<WorldTextLabel>();
  subtitleLabel->fontSize = layout.subtitle.fontSize;
  subtitleLabel->color = {1.0f, 0.78f, 0.45f, 1};
  menu->SubtitleText = subtitle;

  // Cars, in the showroom's order.
  SceneObject* cars = s.CreateObject("Cars", root);
  menu->Vaz2107 = CarShowcase(s, cars, CarModel::Vaz2107, "Vaz2107");
  menu->Vaz21021 = CarShowcase(s, cars, CarModel::VazNiva, "Vaz21021");
  menu->Vaz21099 = CarShowcase(s, cars, CarModel::Vaz21099, "Vaz21099");
  menu->Vaz2108 = CarShowcase(s, cars, CarModel::Vaz2108, "Vaz2108");
  menu->Uaz469 = CarShowcase(s, cars, CarModel::Uaz469, "Uaz469");

  // Tracks.
  SceneObject* tracks = s.CreateObject("Tracks", root);
  Ref<SceneObject>* trackFields[] = {&menu->Track1, &menu->Track2, &menu->Track3, &menu->Track4,
                                     &menu->Track5, &menu->Track6, &menu->Track7, &menu->Track8};
  for (int i = 0; i < 8; ++i) *trackFields[i] = TrackShowcaseObject(s, tracks, kTracks[i].track, i);

  // The screen: the layout puts the panels and buttons clear of the middle, where the showcase
  // stands, at every shape of screen (the director re-lays it when the window changes).
  SceneObject* canvas = s.CreateObject("Canvas", root);
  canvas->AddComponent<Canvas>()->referenceHeight = layout.canvasReferenceHeight;
  auto at = [&](const char* name) { return *layout.Find(name); };
  auto button = [&](const char* name, const std::string& caption, Color color, SceneObject** captionObject) {
    const WidgetPlacement p = at(name);
    return MenuButton(s, canvas, name, caption, color, p.anchor, p.pivot, p.offset, p.size, captionObject);
  };

  const Color dark{0.12f, 0.14f, 0.18f, 0.85f};
  const Color accent{0.9f, 0.55f, 0.1f, 1};
  SceneObject* okText = nullptr;
  menu->ButtonPrev = button("ButtonPrev", "<", dark, nullptr);
  menu->ButtonOk = button("ButtonOk", "OK", accent, &okText);
  menu->ButtonOkText = okText;
  menu->ButtonNext = button("ButtonNext", ">", dark, nullptr);
  menu->ButtonExit = button("ButtonExit", "Exit", dark, nullptr);
  SceneObject* privacy = button("ButtonPrivacyPolicy", "Privacy policy", {0, 0, 0, 0.35f}, nullptr);
  privacy->FindChild("ButtonPrivacyPolicyText")->GetComponent<RichTextLabel>()->fontSize = 18.0f;
  Ref<MenuScript> menuRef(menu);
  privacy->GetComponent<Button>()->AddListener([menuRef] {
    if (MenuScript* m = menuRef.Get()) m->OnClickPrivacyPolicy();
  });

  SceneObject* prompt = s.CreateObject("SelectText", canvas);
  const WidgetPlacement promptAt = at("SelectText");
  Place(prompt, promptAt.anchor, promptAt.pivot, promptAt.offset, promptAt.size);
  prompt->AddComponent<RichTextLabel>("Select your car")->fontSize = 34.0f;
  menu->SelectText = prompt;

  SceneObject* left = SidePanel(s, canvas, at("CarPanel"));
  PanelLabel(s, left, "CarColorLabel", "Car color", 0);
  menu->ColorDropDown = PanelDropdown(s, left, "ColorDropdown", MenuColorOptions(), 32);
  PanelLabel(s, left, "LapsCountLabel", "Laps count", 96);
  menu->LapCountDropDown = PanelDropdown(s, left, "LapCountDropdown", MenuLapOptions(), 128);
  PanelLabel(s, left, "RacersCountLabel", "Racers count", 192);
  menu->RacersCountDropDown = PanelDropdown(s, left, "RacersCountDropdown", MenuRacerOptions(), 224);

  SceneObject* right = SidePanel(s, canvas, at("RacePanel"));
  SceneObject* namePanel = s.CreateObject("PlayerNameTextbox", right);
  Place(namePanel, {0, 0}, {0, 0}, {0, 0}, {280, 80});
  PanelLabel(s, namePanel, "PlayerNameLabel", "Your name", 0);
  SceneObject* nameInput = s.CreateObject("PlayerNameInput", namePanel);
  Place(nameInput, {0, 0}, {0, 0}, {0, 32}, {280, 48});
  nameInput->AddComponent<TextInput>()->characterLimit = 32;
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

  auto* director = s.CreateObject("ShowroomDirector", root)->AddComponent<ShowroomDirector>();
  director->menu = menu;
  director->canvas = canvas;
  director->turntable = turntableTop;
  for (const TrackShowcase& t : kTracks) director->trackTitles.push_back(t.title);
}

}  // namespace

void BuildMenuScene(Scene& scene) { BuildMenu(scene); }

void RegisterMenuScene(Engine& engine) {
  // Before any renderer starts: it makes a layer for every texture known by then.
  DefineGarageFloorTexture();
  engine.RegisterScene("SceneMainMenu", BuildMenu);
}

}  // namespace gr
