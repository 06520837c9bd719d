// The extra cars of the track scenes, as assets/tracks/extras.txt places them: one police pursuer a
// scene and the traffic cars that enter at respawn points.
#include "content/scenes/track_extras.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "cars/emergency_reverse_movement.hpp"
#include "cars/pursuit.hpp"
#include "cars/respawn_point_car.hpp"
#include "cars/siren.hpp"
#include "content/data/car_data.hpp"
#include "content/data/data_file.hpp"
#include "content/geometry/track_geometry.hpp"
#include "content/scenes/start_hold.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

struct PursuerSpec {
  std::optional<float> at;  // fraction of the lap past the start line; absent: behind the grid
  bool left = false;
  bool playerOnly = false;
};

struct TrafficSpec {
  CarModel model = CarModel::Vaz2107;
  float at = 0.5f;
  std::string name;
};

struct SceneExtras {
  std::optional<PursuerSpec> pursuer;
  std::vector<TrafficSpec> traffic;
};

using ExtrasTable = std::map<std::string, SceneExtras>;

float LapFraction(const DataEntry& e, size_t i) {
  const float v = e.Number(i);
  if (v < 0.05f || v > 0.95f)
    e.Fail("\"" + e.key + "\" must stand between 0.05 and 0.95 of the lap, found " + e.Text(i));
  return v;
}

ExtrasTable ParseExtras(const DataFile& file) {
  const std::vector<std::string>& scenes = TrackSceneNames();
  ExtrasTable table;
  std::map<std::string, std::set<std::string>> names;
  for (const DataEntry& e : file.Entries()) {
    if (e.section.empty()) e.Fail("\"" + e.key + "\" stands before any [SceneName] section");
    if (std::find(scenes.begin(), scenes.end(), e.section) == scenes.end())
      e.Fail("[" + e.section + "] is not a track scene");
    SceneExtras& extras = table[e.section];
    if (e.key == "pursuer") {
      e.ExpectCount(3);
      if (extras.pursuer)
        e.Fail("a second pursuer in [" + e.section + "]: the scene has one route target for it");
      PursuerSpec p;
      if (e.Text(0) != "grid") p.at = LapFraction(e, 0);
      if (e.Text(1) != "left" && e.Text(1) != "right")
        e.Fail("the side must be left or right, found " + e.Text(1));
      p.left = e.Text(1) == "left";
      if (e.Text(2) != "player" && e.Text(2) != "all")
        e.Fail("the targets must be player or all, found " + e.Text(2));
      p.playerOnly = e.Text(2) == "player";
      extras.pursuer = p;
    } else if (e.key == "traffic") {
      if (e.values.size() < 3) e.Fail("\"traffic\" needs a model, a lap fraction and a name");
      TrafficSpec t;
      try {
        t.model = CarModelByName(e.Text(0));
      } catch (const std::out_of_range&) {
        e.Fail("no car model \"" + e.Text(0) + "\"");
      }
      t.at = LapFraction(e, 1);
      t.name = e.Rest(2);
      // The spawn point finds its car's look-ahead target by the car's name.
      if (!names[e.section].insert(t.name).second) e.Fail("a second traffic car named \"" + t.name + "\"");
      extras.traffic.push_back(t);
    } else {
      e.Fail("unknown key \"" + e.key + "\" (pursuer, traffic)");
    }
  }
  return table;
}

// Read once. A bad file leaves every track without extras, with one warning naming the line:
// the races themselves lose nothing.
const ExtrasTable& GameExtras() {
  static const ExtrasTable table = [] {
    try {
      return ParseExtras(DataFile::Load(TrackAssetDir() + "/extras.txt"));
    } catch (const DataError& e) {
      Log::Warn(std::string("no police or traffic on the tracks: ") + e.what());
      return ExtrasTable{};
    }
  }();
  return table;
}

const SceneExtras* ExtrasOf(const TrackContext& context) {
  const ExtrasTable& table = GameExtras();
  auto it = table.find(context.data.scene);
  return it == table.end() ? nullptr : &it->second;
}

// The templates' order: Vaz21099, Vaz2107, VazNiva, Vaz2108, Uaz469.
size_t TemplateIndex(CarModel model) {
  switch (model) {
    case CarModel::Vaz21099:
      return 0;
    case CarModel::Vaz2107:
      return 1;
    case CarModel::VazNiva:
      return 2;
    case CarModel::Vaz2108:
      return 3;
    case CarModel::Uaz469:
      return 4;
  }
  return 1;
}

// A traffic car that also reverses out when it gets stuck, as the racers do.
Template WithRecovery(const Template& base) {
  return Template(base.Name(), [base](Scene& s) -> SceneObject* {
    SceneObject* car = s.Instantiate(base, Vec3(0.0f), Quat(1, 0, 0, 0));
    if (car) car->AddComponent<EmergencyReverseMovement>();
    return car;
  });
}

// Cars stand this high above the road's surface when placed, as on the grid.
constexpr float kDropHeight = 0.4f;
// A pursuer behind the grid stands this far behind its last row (m).
constexpr float kBehindGrid = 15.0f;

// `distance` along the route, counted from the start line: negative behind it, within a lap.
float StartRelative(const TrackGeometry& g, float distance) {
  return g.StartDistance() + std::remainder(distance - g.StartDistance(), g.Length());
}

}  // namespace

void AddPursuers(Scene& scene, const TrackContext& context) {
  const SceneExtras* extras = ExtrasOf(context);
  if (!extras || !extras->pursuer) return;
  const PursuerSpec& pursuer = *extras->pursuer;
  const TrackGeometry& g = context.geometry;
  // Behind the grid's last row, in the lane of its side; or part of the lap on, at the road's edge.
  float along = 0.0f, across = 0.0f;
  if (pursuer.at) {
    along = g.StartDistance() + *pursuer.at * g.Length();
    across = std::max(0.0f, context.data.roadWidth * 0.5f - 2.2f);
  } else {
    const std::vector<GridSlot> grid = g.Grid();
    along = g.StartDistance() - kBehindGrid;
    for (const GridSlot& slot : grid) along = std::min(along, StartRelative(g, slot.distance) - kBehindGrid);
    across = grid.empty() ? 0.0f : std::fabs(grid.front().lateral);
  }
  const RouteSample at = g.At(along);
  const float lateral = across * (pursuer.left ? -1.0f : 1.0f);
  const Vec3 position = at.position + at.right * lateral + Vec3(0.0f, kDropHeight, 0.0f);
  const Quat rotation = LookRotation(at.direction);

  SceneObject* routeTarget = scene.CreateObject(std::string(Pursuit::RouteTargetName));
  routeTarget->SetPositionAndRotation(at.position + at.direction * 9.0f, rotation);

  SceneObject* car = scene.Instantiate(context.policeTemplate, position, rotation);
  if (!car) return;
  car->SetName("Police");
  // The pursuer's own tracker moves the route target, so that following the route it brakes for
  // the bends ahead as every AI car does on its own look-ahead target.
  if (auto* tracker = car->GetComponent<RouteTracker>()) {
    tracker->target = routeTarget;
    tracker->SetRoute(context.waypoints ? context.waypoints->GetComponent<WaypointRoute>() : nullptr);
  }
  if (auto* driver = car->GetComponent<AiDriver>()) driver->SetTarget(routeTarget);
  car->AddComponent<Pursuit>()->targetIsPlayer = pursuer.playerOnly;
  car->AddComponent<StartHold>();
  car->AddComponent<EmergencyReverseMovement>();
  if (SceneObject* bar = car->FindChild("SirenLights")) bar->AddComponent<Siren>()->SirenObject = bar;
  if (context.race) context.race->Pursuits.emplace_back(car);
}

void AddRespawnPoints(Scene& scene, const TrackContext& context) {
  const SceneExtras* extras = ExtrasOf(context);
  if (!extras) return;
  const TrackGeometry& g = context.geometry;
  for (const TrafficSpec& t : extras->traffic) {
    const RouteSample at = g.At(g.StartDistance() + t.at * g.Length());
    SceneObject* point = scene.CreateObject("RespawnPoint " + t.name);
    point->SetPositionAndRotation(at.position + Vec3(0.0f, kDropHeight, 0.0f), LookRotation(at.direction));
    auto* spawn = point->AddComponent<RespawnPointCar>();
    spawn->CarName = t.name;
    spawn->CarTemplate = WithRecovery(context.trafficTemplates[TemplateIndex(t.model)]);
  }
}

}  // namespace gr
