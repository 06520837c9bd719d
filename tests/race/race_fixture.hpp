// A tiny track scene for the race tests: a race controller with box cars carrying the vehicle
// kit, a ring route round the lap centre, grid slots, HUD labels, buttons and panels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cars/emergency_reverse_movement.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/table_view.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr::test {

/// Body root name of each model's fixture car (the painter's root names), for telling models apart.
inline const char* BodyRootOf(CarModel m) {
  // With no default case, a compiler can warn when a new model lacks a name here. The names must
  // differ from each other, since ModelOfCar tells the models apart by them.
  switch (m) {
    case CarModel::Vaz2107:
      return "VAZ2107";
    case CarModel::Vaz21099:
      return "Car VAZ 21099 N050810";
    case CarModel::VazNiva:
      return "Vaz21021";
    case CarModel::Vaz2108:
      return "Lada_2108_Sport";
    case CarModel::Uaz469:
      return "UAZ469Model";
  }
  return "";
}

/// The painted part and slot of each model's fixture body.
inline const char* PaintedPartOf(CarModel m) {
  switch (m) {
    case CarModel::Vaz2107:
      return "zad";
    case CarModel::Vaz21099:
      return "VAZ 21099";
    case CarModel::VazNiva:
      return "Car";
    case CarModel::Vaz2108:
      return "VAZ_2108_BODY_LODA";
    case CarModel::Uaz469:
      return "UAZ469Body";
  }
  return "";
}
// Index into the part's material list. CarTemplate makes the list one longer than this, so slot 24
// gives a part with 25 materials.
inline size_t PaintedSlotOf(CarModel m) {
  switch (m) {
    case CarModel::Vaz2107:
      return 24;
    case CarModel::Vaz21099:
      return 0;
    case CarModel::VazNiva:
      return 1;
    case CarModel::Vaz2108:
      return 1;
    case CarModel::Uaz469:
      return 0;
  }
  return 0;
}

// Tries each model's body root as a child of the car and takes the first found; a car with none of
// them gives nullopt. A new model must be added to this list as well as to the switches above.
inline std::optional<CarModel> ModelOfCar(const SceneObject& car) {
  for (CarModel m :
       {CarModel::Vaz2107, CarModel::Vaz21099, CarModel::VazNiva, CarModel::Vaz2108, CarModel::Uaz469})
    if (car.FindChild(BodyRootOf(m))) return m;
  return std::nullopt;
}

/// The material in the painted slot of a fixture car.
inline MaterialPtr PaintOfCar(const SceneObject& car) {
  auto m = ModelOfCar(car);
  // Null means the car has no known body. Past this point the part, its renderer and the slot are
  // taken as present, which holds for cars built by CarTemplate.
  if (!m) return nullptr;
  SceneObject* part = car.FindChild(BodyRootOf(*m))->FindChild(PaintedPartOf(*m));
  return part->GetComponent<MeshRenderer>()->Materials()[PaintedSlotOf(*m)];
}

inline Template CarTemplate(CarModel model) {
  // The model is captured by value because the builder runs later, after CarTemplate has returned.
  return Template(std::string("Car template ") + BodyRootOf(model), [model](Scene& s) {
    SceneObject* car = s.CreateObject("CarTemplate");
    car->AddComponent<RigidBody>(1100.0f);
    car->AddComponent<VehicleDrive>();
    car->AddComponent<AiDriver>();
    car->AddComponent<UserDriver>()->SetEnabled(false);  // templates carry it off
    car->AddComponent<RouteTracker>();
    car->AddComponent<LapCounter>();
    car->AddComponent<EmergencyReverseMovement>();
    SceneObject* body = s.CreateObject(BodyRootOf(model), car);
    SceneObject* part = s.CreateObject(PaintedPartOf(model), body);
    // Made once, on the first build, and shared by the fixture cars of every model. A car still
    // holding this pointer in its painted slot has not been given another material.
    static const MaterialPtr factory = MakeMaterial("Factory", {0.5f, 0.5f, 0.5f, 1.0f});
    part->AddComponent<MeshRenderer>(nullptr, std::vector<MaterialPtr>(PaintedSlotOf(model) + 1, factory));
    return car;
  });
}

/// Everything a test reaches in the fixture scene.
struct TrackObjects {
  // Plain pointers that own nothing. They are null until the "Track" builder fills them in.
  RaceManager* race = nullptr;
  std::vector<SceneObject*> places;
  SceneObject *lapCenter = nullptr, *lapStart = nullptr, *waypoints = nullptr, *pivot = nullptr;
  SceneObject *speedText = nullptr, *lapPositionText = nullptr, *needle = nullptr;
  SceneObject *buttonPause = nullptr, *buttonResume = nullptr, *buttonExit = nullptr, *buttonOk = nullptr;
  SceneObject *menuPanel = nullptr, *raceResults = nullptr, *respawnPanel = nullptr, *respawnButton = nullptr;
  SceneObject *accel = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
  SceneObject *cameraRig = nullptr, *table = nullptr, *viewController = nullptr;
};

// Static state outlives scenes and engines, so it would otherwise carry one test's race and
// language into the next.
inline void ResetRaceStatics() {
  RaceManager::ResetStaticPart();
  Localizer::dictionary.reset();
  Localizer::currentLanguage.reset();
}

// Empties the registry first, then adds six materials such as "MaterialRed". All six have the same
// white colour, so tell them apart by name or pointer.
inline void RegisterColorMaterials() {
  Resources::Clear();
  for (const char* n : {"Red", "Blue", "Magenta", "White", "Black", "Green"})
    Resources::RegisterMaterial(std::string("Material") + n,
                                MakeMaterial(std::string("Material") + n, {1, 1, 1, 1}));
}

inline EngineOptions TestOptions(SystemLanguage language = SystemLanguage::English) {
  EngineOptions o;
  o.headless = true;
  o.settingsPath = ":memory:";
  o.language = language;
  return o;
}

/// Builds the track scene "Track" (with `slots` grid slots on the ring) and an empty "SceneMainMenu".
class RaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRaceStatics();
    RegisterColorMaterials();
    // Cleared last, so a test that counts log lines starts from none.
    Log::Clear();
  }
  // Runs before the fixture's members are destroyed, so the statics are reset while the engine
  // still exists.
  void TearDown() override { ResetRaceStatics(); }

  /// Registers the scenes; `tweak` runs on the built scene before the first frame.
  void Register(int slots, std::function<void(Scene&, TrackObjects&)> tweak = {}) {
    engine.RegisterScene("SceneMainMenu", [](Scene&) {});
    // The builder runs again on every load of "Track", for instance on a restart, so it keeps its
    // own copies of `slots` and `tweak`.
    engine.RegisterScene("Track", [this, slots, tweak](Scene& s) {
      // Drops the pointers of the previous load. Without this, `places` would keep its old entries
      // and grow with each load.
      t = TrackObjects{};
      // The controller is made first, so its set-up is the first start of the scene.
      SceneObject* world = s.CreateObject("World");
      t.race = world->AddComponent<RaceManager>();
      RaceManager& r = *t.race;
      r.World = world;

      SceneObject* ground = s.CreateObject("Ground");
      ground->SetPosition({0.0f, -1.0f, 0.0f});
      ground->AddComponent<BoxCollider>(Vec3(300.0f, 1.0f, 300.0f));

      t.waypoints = s.CreateObject("Waypoints");
      for (int i = 0; i < 8; ++i) {
        // Eight points 45 degrees apart at radius 50: number 0 lies at (50, 0, 0) and number 2 at
        // about (0, 0, 50).
        float a = glm::radians(45.0f * static_cast<float>(i));
        s.CreateObject("Waypoint" + std::to_string(i), t.waypoints)
            ->SetPosition({50.0f * std::cos(a), 0.0f, 50.0f * std::sin(a)});
      }
      t.waypoints->AddComponent<WaypointRoute>();
      r.Waypoints = t.waypoints;
      for (int i = 0; i < slots; ++i) {
        SceneObject* p = s.CreateObject("Place" + std::to_string(i));
        // Two staggered columns, each slot 6 units further back: slot 0 is at (50, 0, 0) and slot
        // 3 at (54, 0, -18).
        p->SetPosition({50.0f + 4.0f * static_cast<float>(i % 2), 0.0f, -6.0f * static_cast<float>(i)});
        t.places.push_back(p);
        r.Places.emplace_back(p);
      }
      t.lapCenter = s.CreateObject("LapCenter");
      t.lapStart = s.CreateObject("LapStart");
      // The same spot as waypoint 0 and the first grid slot, so the line, the route and the grid
      // agree.
      t.lapStart->SetPosition({50.0f, 0.0f, 0.0f});
      r.LapCenter = t.lapCenter;
      r.LapStart = t.lapStart;
      t.pivot = s.CreateObject("Pivot");
      t.pivot->SetPosition({1.0f, 2.0f, 3.0f});
      t.cameraRig = s.CreateObject("CarCameraRig");
      t.cameraRig->AddComponent<FollowCamera>();
      r.CarCameraRig = t.cameraRig;

      SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<Canvas>();
      t.speedText = s.CreateObject("SpeedText", canvas);
      t.speedText->AddComponent<TextLabel>();
      t.lapPositionText = s.CreateObject("LapPositionText", canvas);
      t.lapPositionText->AddComponent<TextLabel>();
      SceneObject* dial = s.CreateObject("Dial", canvas);
      t.needle = s.CreateObject("Needle", dial);
      r.SpeedText = t.speedText;
      r.LapPositionText = t.lapPositionText;
      r.Speedometer = t.needle;
      // The parent matters: buttons under the menu or results panel are out of view while that
      // panel is inactive.
      auto button = [&](const char* name, SceneObject* parent) {
        SceneObject* b = s.CreateObject(name, parent);
        b->AddComponent<Button>();
        return b;
      };
      t.accel = button("AccelButton", canvas);
      t.brake = button("BrakeButton", canvas);
      t.left = button("LeftButton", canvas);
      t.right = button("RightButton", canvas);
      r.AccelButton = t.accel;
      r.BrakeButton = t.brake;
      r.LeftButton = t.left;
      r.RightButton = t.right;
      t.respawnPanel = s.CreateObject("RespawnPanel", canvas);
      t.respawnButton = button("RespawnButton", t.respawnPanel);
      r.RespawnButton = t.respawnButton;
      t.buttonPause = button("ButtonPause", canvas);
      r.ButtonPause = t.buttonPause;
      t.menuPanel = s.CreateObject("MenuPanel", canvas);
      t.menuPanel->SetActive(false);
      t.buttonResume = button("ButtonResume", t.menuPanel);
      t.buttonExit = button("ButtonExit", t.menuPanel);
      r.MenuPanel = t.menuPanel;
      r.ButtonResume = t.buttonResume;
      r.ButtonExit = t.buttonExit;
      t.raceResults = s.CreateObject("RaceResults", canvas);
      t.raceResults->SetActive(false);
      t.buttonOk = button("ButtonOk", t.raceResults);
      r.RaceResults = t.raceResults;
      r.ButtonOk = t.buttonOk;
      t.table = s.CreateObject("Table", t.raceResults);
      auto* rect = t.table->AddComponent<UiRect>();
      rect->size = {500.0f, 400.0f};
      auto* table = t.table->AddComponent<TableView>();
      t.viewController = s.CreateObject("SimpleViewController");
      auto* source = t.viewController->AddComponent<SimpleTableViewController>();
      source->m_numRows = 99;
      source->m_tableView = table;
      // Rows are made in the scene passed in, not in the builder's `s`, because the template can
      // be used after the builder has returned. The cell's estimate marker label is left unset
      // here; a test that needs it builds its own row.
      source->m_cellTemplate = Template("Row", [](Scene& sc) {
        SceneObject* row = sc.CreateObject("Row");
        row->AddComponent<UiRect>()->size = {500.0f, 40.0f};
        auto* cell = row->AddComponent<VisibleCounterCell>();
        cell->m_rowNumberText = sc.CreateObject("Rank", row)->AddComponent<TextLabel>();
        cell->m_visibleCountText = sc.CreateObject("Time", row)->AddComponent<TextLabel>();
        cell->m_playerMark = sc.CreateObject("PlayerMark", row);
        return row;
      });
      r.SimpleViewController = t.viewController;

      r.TextTemplate = Template("RaceText", [](Scene& sc) {
        SceneObject* o = sc.CreateObject("RaceText");
        o->AddComponent<WorldTextLabel>();
        return o;
      });
      // One template for each model that ModelOfCar can recognise.
      r.CarTemplates = {CarTemplate(CarModel::Vaz21099), CarTemplate(CarModel::Vaz2107),
                        CarTemplate(CarModel::VazNiva), CarTemplate(CarModel::Vaz2108),
                        CarTemplate(CarModel::Uaz469)};
      // Runs last, so it finds `t` and the controller's fields filled in and may change them. The
      // check is needed because calling an empty std::function throws.
      if (tweak) tweak(s, t);
    });
  }

  /// Loads the track and runs its first frame (the set-up).
  void StartRace(int slots = 6, std::function<void(Scene&, TrackObjects&)> tweak = {}) {
    Register(slots, std::move(tweak));
    // A failed assertion leaves only this helper, not the calling test, and the first frame is
    // then not run.
    ASSERT_TRUE(engine.LoadSceneNow("Track"));
    engine.Frame(engine.Options().fixedStep);
  }

  /// Runs frames until the countdown reaches `state`; false if it did not within `maxFrames`.
  bool RunUntilState(const std::string& state, int64_t maxFrames = 2000) {
    // Reads `t.race` afresh on each check, so it also works after a reload, but the track must
    // have been loaded first.
    return engine.RunUntil([&] { return t.race->State() == state; }, maxFrames);
  }

  // Usable once the set-up frame has run, as StartRace does.
  SceneObject* Player() const { return t.race->Player.Get(); }
  LapCounter* CounterOf(SceneObject* car) const { return car->GetComponent<LapCounter>(); }
  // The cast to a reference throws std::bad_cast if the engine runs on another kind of clock.
  SimulatedClock& Clock() { return dynamic_cast<SimulatedClock&>(engine.Clock()); }

  // The test framework builds a new fixture for each test, so each gets its own engine. It is
  // constructed before SetUp runs.
  Engine engine{TestOptions()};
  // Points into the "Track" scene built last. Once another scene has replaced it, do not follow
  // these pointers until the track is loaded again.
  TrackObjects t;
};

}  // namespace gr::test
