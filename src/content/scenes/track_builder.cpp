#include "content/scenes/track_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_map>

#include "cars/car_put_back.hpp"
#include "content/data/data_file.hpp"
#include "content/geometry/track_props.hpp"
#include "content/scenes/car_models.hpp"
#include "content/scenes/player_controls_hookup.hpp"
#include "content/scenes/race_ui.hpp"
#include "content/scenes/track_effects_setup.hpp"
#include "content/scenes/track_extras.hpp"
#include "platform/draw_group.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/parallel.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/wall_collider.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {
constexpr int kSceneryPatches = 4;  // patches per side of the ground square
constexpr float kWaypointSpacing = 8.0f;

struct PlacedProp {
  std::string kind;
  uint32_t variant;
  Vec3 position;
  float yaw, scale;
};

// Scatters each kind's props where its data allows: off the road by the given distances, on the
// ground, clear of the others. Seeded by the track, so a track always looks the same.
std::vector<PlacedProp> PlaceProps(const TrackGeometry& g) {
  const TrackData& d = g.Data();
  SceneryRandom rng(d.propSeed);
  std::vector<PlacedProp> placed;
  // A coarse grid of what stands where, for the clearance test.
  const float cell = 20.0f;
  std::unordered_map<int64_t, std::vector<size_t>> grid;
  auto key = [&](float x, float z) {
    return (static_cast<int64_t>(std::floor(x / cell)) << 32) ^
           static_cast<int64_t>(std::floor(z / cell) + 100000);
  };
  const Vec2 lo = g.TerrainCenter() - Vec2(d.terrainSize * 0.5f - 20.0f);
  const float span = d.terrainSize - 40.0f;
  const float edge = d.BarrierOffset() + 0.5f;
  for (const PropSpec& prop : d.props) {
    const float radius = PropRadius(prop.kind);
    const uint32_t variants = PropVariants(prop.kind);
    int made = 0;
    for (int attempt = 0; attempt < prop.count * 30 && made < prop.count; ++attempt) {
      float x = lo.x + rng.Range(0.0f, span), z = lo.y + rng.Range(0.0f, span);
      float scale = rng.Range(prop.scaleMin, prop.scaleMax);
      uint32_t variant = static_cast<uint32_t>(rng.Next() % variants);
      float yaw = rng.Range(0.0f, 360.0f);
      float r = radius * scale;
      TrackGeometry::Nearest n = g.NearestRoute(x, z, edge + prop.maxDistance + r + 1.0f);
      if (n.sample < 0) continue;
      float gap = n.lateral - edge - r;
      if (gap < prop.minDistance || gap > prop.maxDistance) continue;
      bool clear = true;
      for (int dx = -1; dx <= 1 && clear; ++dx)
        for (int dz = -1; dz <= 1 && clear; ++dz) {
          auto it = grid.find(key(x + static_cast<float>(dx) * cell, z + static_cast<float>(dz) * cell));
          if (it == grid.end()) continue;
          for (size_t i : it->second) {
            const PlacedProp& o = placed[i];
            float need = r + PropRadius(o.kind) * o.scale;
            if (glm::length(Vec2(o.position.x - x, o.position.z - z)) < need) {
              clear = false;
              break;
            }
          }
        }
      // Big props reach over several grid cells: test them against each other directly.
      if (clear && r > cell * 0.5f)
        for (const PlacedProp& o : placed)
          if (glm::length(Vec2(o.position.x - x, o.position.z - z)) < r + PropRadius(o.kind) * o.scale) {
            clear = false;
            break;
          }
      if (!clear) continue;
      if (PropFacesRoad(prop.kind)) {
        const Vec3& p = g.Samples()[static_cast<size_t>(n.sample)].position;
        yaw = glm::degrees(std::atan2(p.x - x, p.z - z));
      }
      placed.push_back({prop.kind, variant, {x, g.GroundHeight(x, z), z}, yaw, scale});
      grid[key(x, z)].push_back(placed.size() - 1);
      ++made;
    }
  }
  return placed;
}

// The start gantry's posts and beam, and the banner board that is the scene's "Pivot".
MeshPtr GantryMesh(float halfSpan) {
  MeshBuilder mb(1);
  for (float s : {-1.0f, 1.0f}) mb.Box(0, {s * halfSpan, 4.25f, 0}, {0.25f, 4.25f, 0.25f});
  mb.Box(0, {0, 8.2f, 0}, {halfSpan + 0.25f, 0.3f, 0.3f});
  return mb.Build();
}

MeshPtr BannerMesh(float halfWidth) {
  MeshBuilder mb(2);
  mb.Box(0, {0, 0.5f, 0}, {halfWidth, 0.5f, 0.08f});
  // The chequered face towards the grid and away from it.
  mb.OrientedQuad(1, {-halfWidth, 0.1f, -0.09f}, {halfWidth, 0.1f, -0.09f}, {halfWidth, 0.9f, -0.09f},
                  {-halfWidth, 0.9f, -0.09f}, -kForward);
  mb.OrientedQuad(1, {halfWidth, 0.1f, 0.09f}, {-halfWidth, 0.1f, 0.09f}, {-halfWidth, 0.9f, 0.09f},
                  {halfWidth, 0.9f, 0.09f}, kForward);
  for (auto& v : mb.Raw().vertices) v.uv *= Vec2(halfWidth, 1.0f);
  return mb.Build();
}

// A car of this track: one that gets lost is put back on the road. (A name of its own, so that a
// copy of it is told from the copy of `base` it makes.)
Template WithPutBack(const Template& base, float barrierOffset) {
  return Template(base.Name() + " on the track", [base, barrierOffset](Scene& s) -> SceneObject* {
    SceneObject* car = s.Instantiate(base, Vec3(0.0f), Quat(1, 0, 0, 0));
    if (car) car->AddComponent<CarPutBack>()->barrierOffset = barrierOffset;
    return car;
  });
}

SceneObject* Renderer(Scene& s, const char* name, SceneObject* parent, MeshPtr mesh,
                      std::vector<MaterialPtr> mats) {
  SceneObject* o = s.CreateObject(name, parent);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mats));
  return o;
}
}  // namespace

const std::vector<std::string>& TrackSceneNames() {
  static const std::vector<std::string> names{"SceneRodnyeProstory", "SceneDesert",       "SceneMountain",
                                              "SceneSnowHills",      "SceneAmazingField", "ScenePlato",
                                              "SceneKraya",          "SceneDistantTown"};
  return names;
}

std::string TrackSceneName(Track track) { return TrackSceneNames().at(static_cast<size_t>(track) - 1); }

std::shared_ptr<const TrackGeometry> LoadTrackGeometry(const std::string& sceneName) {
  TrackData data = LoadTrackData(TrackAssetDir() + "/" + sceneName + ".track");
  if (data.scene != sceneName)
    throw DataError(fmt::format("{}: names the scene \"{}\", but the file is that of \"{}\"", data.sourceFile,
                                data.scene, sceneName));
  return std::make_shared<const TrackGeometry>(std::move(data));
}

std::shared_ptr<const TrackAssets> MakeTrackAssets(std::shared_ptr<const TrackGeometry> geometry) {
  auto a = std::make_shared<TrackAssets>();
  const TrackGeometry& g = *geometry;
  a->geometry = std::move(geometry);
  a->road = BuildRoad(g);
  a->terrain = BuildTerrain(g);
  AddVerges(g, a->terrain, a->road);
  a->propMaterials = PropMaterials(g.Data());
  const std::vector<PlacedProp> props = PlaceProps(g);
  a->propCount = props.size();
  const TrackData& d = g.Data();
  const Vec2 lo = g.TerrainCenter() - Vec2(d.terrainSize * 0.5f);
  const float patch = d.terrainSize / kSceneryPatches;
  std::vector<MeshBuilder> patches(kSceneryPatches * kSceneryPatches, MeshBuilder(kPropSlotCount));
  for (const PlacedProp& p : props) {
    int px = std::clamp(static_cast<int>((p.position.x - lo.x) / patch), 0, kSceneryPatches - 1);
    int pz = std::clamp(static_cast<int>((p.position.z - lo.y) / patch), 0, kSceneryPatches - 1);
    Mat4 m = glm::translate(Mat4(1.0f), p.position) * glm::mat4_cast(AngleAxis(p.yaw, kWorldUp)) *
             glm::scale(Mat4(1.0f), Vec3(p.scale));
    patches[static_cast<size_t>(pz * kSceneryPatches + px)].Append(PropShape(p.kind, p.variant), m);
  }
  for (auto& mb : patches)
    if (mb.TriangleCount() > 0) a->scenery.push_back(mb.Build());
  return a;
}

void BuildTrackScene(Scene& s, const TrackAssets& assets) {
  const TrackGeometry& g = *assets.geometry;
  const TrackData& d = g.Data();
  s.Environment() = d.environment;

  // The screen first: its Localizer starts before the race controller reads the HUD words.
  RaceUi ui = BuildRaceUi(s, d.title);

  // --- ground, road and scenery
  SceneObject* terrain = Renderer(s, "Terrain", nullptr, assets.terrain.mesh, {assets.terrain.material});
  terrain->GetComponent<MeshRenderer>()->castShadow = false;
  // The barriers keep the cars on the road. One thrown over them anyway lands on the verge beside
  // them (part of the road's colliders), and is put back from there (or its player respawns);
  // further out a net catches it.
  float lowest = *std::min_element(assets.terrain.heights.begin(), assets.terrain.heights.end());
  SceneObject* net = s.CreateObject("SafetyNet", terrain);
  net->SetPosition({g.TerrainCenter().x, lowest - 30.0f, g.TerrainCenter().y});
  net->AddComponent<BoxCollider>(Vec3(d.terrainSize, 1.0f, d.terrainSize));
  SceneObject* road = Renderer(s, "Road", nullptr, assets.road.mesh, assets.road.materials);
  road->GetComponent<MeshRenderer>()->castShadow = false;
  // The tyres' grip is the vehicle's own; this friction is what the bodywork meets: low enough that
  // a car glancing off a barrier slides along it, high enough that one pressed against it stops
  // (and its stuck recovery backs it out) rather than creeping along the wall for ever.
  for (size_t i = 0; i < assets.road.colliders.size(); ++i) {
    const ColliderPiece& piece = assets.road.colliders[i];
    SceneObject* o = s.CreateObject(fmt::format("RoadCollider {}", i), road);
    auto* collider = o->AddComponent<MeshCollider>(piece.vertices, piece.indices);
    collider->friction = 0.3f;
    collider->ground = true;
  }
  for (size_t i = 0; i < assets.road.barriers.size(); ++i) {
    SceneObject* o = s.CreateObject(fmt::format("BarrierCollider {}", i), road);
    o->AddComponent<WallCollider>(assets.road.barriers[i])->friction = 0.3f;
  }
  SceneObject* scenery = s.CreateObject("Scenery");
  for (size_t i = 0; i < assets.scenery.size(); ++i)
    Renderer(s, fmt::format("Scenery {}", i).c_str(), scenery, assets.scenery[i], assets.propMaterials);

  // --- start line: gantry, banner ("Pivot", raised at the start signal), the lap markers
  const RouteSample start = g.At(g.StartDistance());
  const Quat along = LookRotation(start.direction);
  SceneObject* gantry = Renderer(s, "StartGantry", nullptr, GantryMesh(d.BarrierOffset() + 1.0f),
                                 {MakeMaterial("GantrySteel", {0.75f, 0.76f, 0.78f, 1})});
  gantry->SetPositionAndRotation(start.position, along);
  // Ground, road, scenery and gantry never move: drawn merged, a few draws per area.
  for (SceneObject* still : {terrain, road, scenery, gantry})
    still->AddComponent<DrawGroup>()->isStatic = true;
  SceneObject* pivot = Renderer(s, "Pivot", nullptr, BannerMesh(d.roadWidth * 0.5f),
                                {MakeMaterial("BannerBoard", {0.15f, 0.15f, 0.18f, 1}),
                                 MakeMaterial("BannerChecker", {1, 1, 1, 1}, "checker")});
  pivot->SetPositionAndRotation(start.position + Vec3(0.0f, 5.6f, 0.0f), along);
  SceneObject* lapStart = s.CreateObject("LapStart");
  lapStart->SetPositionAndRotation(start.position, along);
  // The lap count measures angles in three dimensions: a centre at the road's mean height keeps
  // the road's rise and fall from adding to them.
  float meanHeight = 0.0f;
  for (const RouteSample& p : g.Samples()) meanHeight += p.position.y;
  meanHeight /= static_cast<float>(g.Samples().size());
  SceneObject* lapCenter = s.CreateObject("LapCenter");
  lapCenter->SetPosition({d.lapCenter.x, meanHeight, d.lapCenter.y});

  // --- the route: waypoints on the road's centre line, in driving order
  SceneObject* waypoints = s.CreateObject("Waypoints");
  // The drivers keep to the tarmac and its kerbs; the shoulders are run-off.
  waypoints->AddComponent<WaypointRoute>()->roadHalfWidth = d.roadWidth * 0.5f + d.kerbWidth;
  const int count = std::max(8, static_cast<int>(std::lround(g.Length() / kWaypointSpacing)));
  for (int i = 0; i < count; ++i) {
    RouteSample p = g.At(g.Length() * static_cast<float>(i) / static_cast<float>(count));
    SceneObject* w = s.CreateObject(fmt::format("Waypoint {:03d}", i), waypoints);
    w->SetPositionAndRotation(p.position, LookRotation(p.direction));
  }

  // --- the grid
  SceneObject* grid = s.CreateObject("Places");
  std::vector<Ref<SceneObject>> places;
  const std::vector<GridSlot> slots = g.Grid();
  for (size_t i = 0; i < slots.size(); ++i) {
    SceneObject* slot = s.CreateObject(fmt::format("Place {}", i), grid);
    slot->SetPositionAndRotation(slots[i].position, slots[i].rotation);
    places.emplace_back(slot);
  }

  // --- the camera, behind the grid until the set-up points it at the player
  SceneObject* rig = s.CreateObject("CarCameraRig");
  // High enough that a car right behind the player's, even the tall UAZ all but touching its
  // bumper, hides none of it; looking down enough that the player's car stands above the speed dial
  // with the road ahead in view; a little wide, so that both fit.
  auto* follow = rig->AddComponent<FollowCamera>();
  follow->distance = 7.0f;
  follow->height = 4.6f;
  follow->lookHeight = 1.7f;
  auto* camera = rig->AddComponent<Camera>();
  camera->fieldOfView = 70.0f;
  camera->farPlane = std::max(1500.0f, d.terrainSize * 1.2f);
  const GridSlot& back = slots.back();
  rig->SetPositionAndRotation(back.position - start.direction * 10.0f + Vec3(0, 4, 0),
                              LookRotation(start.direction));

  // --- the race controller, every reference wired
  SceneObject* world = s.CreateObject("World");
  auto* race = world->AddComponent<RaceManager>();
  race->TextTemplate = MakeRaceTextTemplate();
  race->Speedometer = ui.speedometer;
  race->SpeedText = ui.speedText;
  race->LapPositionText = ui.lapPositionText;
  race->Waypoints = waypoints;
  race->Places = places;
  race->CarTemplates = MakeRaceCarTemplates();
  for (Template& t : race->CarTemplates) t = WithPutBack(t, d.BarrierOffset());
  race->SimpleViewController = ui.simpleViewController;
  race->World = world;
  race->CarCameraRig = rig;
  race->RaceResults = ui.raceResults;
  race->LapCenter = lapCenter;
  race->LapStart = lapStart;
  race->ButtonPause = ui.buttonPause;
  race->ButtonResume = ui.buttonResume;
  race->ButtonExit = ui.buttonExit;
  race->ButtonOk = ui.buttonOk;
  race->MenuPanel = ui.menuPanel;
  race->AccelButton = ui.accelButton;
  race->BrakeButton = ui.brakeButton;
  race->LeftButton = ui.leftButton;
  race->RightButton = ui.rightButton;
  race->RespawnButton = ui.respawnButton;
  WireRaceExtras(ui, *race);
  auto* hookup = world->AddComponent<PlayerControlsHookup>();
  hookup->race = race;
  hookup->accelButton = ui.accelButton;
  hookup->brakeButton = ui.brakeButton;
  hookup->leftButton = ui.leftButton;
  hookup->rightButton = ui.rightButton;

  // --- extra cars: pursuers and respawn points
  std::array<Template, 5> traffic{MakeCarTemplate(CarModel::Vaz21099, CarTemplateKind::Traffic),
                                  MakeCarTemplate(CarModel::Vaz2107, CarTemplateKind::Traffic),
                                  MakeCarTemplate(CarModel::VazNiva, CarTemplateKind::Traffic),
                                  MakeCarTemplate(CarModel::Vaz2108, CarTemplateKind::Traffic),
                                  MakeCarTemplate(CarModel::Uaz469, CarTemplateKind::Traffic)};
  for (Template& t : traffic) t = WithPutBack(t, d.BarrierOffset());
  Template police =
      WithPutBack(MakeCarTemplate(CarModel::Vaz2107, CarTemplateKind::Police), d.BarrierOffset());
  TrackContext context{d, g, waypoints, race, race->CarTemplates, traffic, police};
  AddPursuers(s, context);
  AddRespawnPoints(s, context);
  AddTrackEffects(s, assets.geometry, gantry, rig);
}

void RegisterTrackScenes(Engine& engine) {
  // The files are read and their geometry made side by side; each is registered in turn. The
  // asset folder is found here, before the threads read its path.
  TrackAssetDir();
  std::vector<std::future<std::shared_ptr<const TrackGeometry>>> loads;
  for (const std::string& name : TrackSceneNames()) loads.push_back(RunAside(LoadTrackGeometry, name));
  for (size_t i = 0; i < loads.size(); ++i) {
    const std::string& name = TrackSceneNames()[i];
    std::shared_ptr<const TrackGeometry> geometry;
    try {
      geometry = loads[i].get();
    } catch (const std::exception& e) {
      Log::Warn(fmt::format("track scene \"{}\" left out: {}", name, e.what()));
      continue;
    }
    // The meshes are made on the first visit and kept for the next ones.
    auto assets = std::make_shared<std::shared_ptr<const TrackAssets>>();
    engine.RegisterScene(name, [geometry, assets](Scene& scene) {
      if (!*assets) *assets = MakeTrackAssets(geometry);
      BuildTrackScene(scene, **assets);
    });
  }
}

RaceManager* FindRaceManager(Scene& scene) {
  SceneObject* world = scene.Find("World");
  return world ? world->GetComponent<RaceManager>() : nullptr;
}

}  // namespace gr
