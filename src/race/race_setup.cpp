// RaceManager's set-up: the settings become a starting grid of held-still, undriven cars.
#include <fmt/format.h>

#include "cars/car_painter.hpp"
#include "cars/emergency_reverse_movement.hpp"
#include "cars/player_respawn.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"

namespace gr {

namespace {
// Does nothing when the car has no such component, so callers can switch a driver without checking
// for it first.
template <class T>
void SwitchComponent(SceneObject& car, bool on) {
  if (auto* c = car.GetComponent<T>()) c->SetEnabled(on);
}
}  // namespace

void RaceManager::WireButtons() {
  // Through a handle: a button that outlives this controller must not call into a dead one.
  Ref<RaceManager> self(this);
  // An unset reference or an object without a Button is skipped, so a scene may leave out some of
  // these buttons. The listener holds its own copy of the handle and looks the controller up at
  // each click.
  auto wire = [&](const Ref<SceneObject>& object, void (RaceManager::*handler)()) {
    SceneObject* o = object.Get();
    Button* button = o ? o->GetComponent<Button>() : nullptr;
    if (!button) return;
    button->AddListener([self, handler] {
      if (RaceManager* race = self.Get()) (race->*handler)();
    });
  };
  wire(ButtonPause, &RaceManager::OnClickMenu);
  wire(ButtonResume, &RaceManager::OnClickResume);
  wire(ButtonExit, &RaceManager::OnClickExit);
  wire(ButtonOk, &RaceManager::OnClickExit);
  wire(RespawnButton, &RaceManager::OnClickRespawn);
}

void RaceManager::Start() {
  WireButtons();
  // Must come before anything below that reads the settings: it fills the model and colour
  // dereferenced later and caps RacersCount. With 6 places and 9 racers asked for, 6 race.
  NormalizeSettings(Places.size());
  // These are static and outlast a scene load, so the previous race's rows would otherwise still
  // be there.
  Results.reset();
  ResultEstimated.clear();
  PlayerResultRow.reset();

  lapText = Localizer::GetTranslation("Lap");
  positionText = Localizer::GetTranslation("Position");
  kphText = Localizer::GetTranslation("KPH");

  if (GetEngine().Language() == SystemLanguage::Russian) Log::Write("This system is in Russian.");

  // CountdownStep waits while timeLeft is 4 or more, so "3" appears after about three seconds of
  // game time and the start signal comes about three seconds later. The state must be exactly
  // "start" for its first step to match.
  timeLeft = 7.0f;
  state = "start";

  // Keep the number of entries equal to NamePoolSize: NormalizeSettings allows that many
  // opponents, and the results step takes one entry out for each.
  nicks = {"Silly", "Bird", "Mitzi", "Pig",    "Daddy", "Brick",   "Jumper",  "Basher", "Boomer", "Chef",
           "Storm", "Skip", "Mitzi", "Prince", "Doc",   "Skipper", "Tigress", "Growl",  "Happy",  "Artsy"};
  colors = {CarColor::Red,   CarColor::Blue,  CarColor::Magenta,
            CarColor::Black, CarColor::White, CarColor::Green};
  models = {CarModel::VazNiva, CarModel::Vaz21099, CarModel::Vaz2107, CarModel::Vaz2108};
  // The indices follow the fixed order of CarTemplates, not the order of the models pool above.
  // Uaz469 is missing from that pool but needs its entry here, because the player may have chosen
  // it.
  modelTemplateMap = {
      {CarModel::Vaz21099, CarTemplates[0]}, {CarModel::Vaz2107, CarTemplates[1]},
      {CarModel::VazNiva, CarTemplates[2]},  {CarModel::Vaz2108, CarTemplates[3]},
      {CarModel::Uaz469, CarTemplates[4]},
  };

  // A controller on World takes precedence over this one as the live race that the static entries
  // reach.
  RaceManager* controller = World ? World->GetComponent<RaceManager>() : nullptr;
  RaceManagerObject = controller ? controller : this;

  if (SceneObject* o = LapStart.Get()) o->SetActive(false);
  if (SceneObject* o = LapCenter.Get()) o->SetActive(false);

  WaypointRoute* route = Waypoints ? Waypoints->GetComponent<WaypointRoute>() : nullptr;

  // The upper end is exclusive. With 4 racers and a draw of 2, the player takes slot 2 and the
  // opponents become Car0, Car1 and Car3.
  const int playerSlot = Random::Range(0, RacersCount);
  for (size_t i = 0; i < Places.size() && static_cast<int64_t>(i) < RacersCount; ++i) {
    SceneObject* place = Places[i].Get();
    // An unset place puts its car at the world origin, unrotated.
    const Vec3 position = place ? place->Position() : Vec3(0.0f);
    const Quat rotation = place ? place->Rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (static_cast<int>(i) == playerSlot) {
      SceneObject* car = GetScene().Instantiate(modelTemplateMap.at(*PlayerCarModel), position, rotation);
      if (!car) return;
      // Stays off for the player's car: StartSignal enables AiDriver only on Opponents, and
      // UserDriver only on Player.
      SwitchComponent<AiDriver>(*car, false);
      if (auto* tracker = car->GetComponent<RouteTracker>()) tracker->SetRoute(route);
      Player = car;
      car->SetName("PlayerCar");
      car->RemoveComponent<EmergencyReverseMovement>();
      if (auto* counter = car->GetComponent<LapCounter>()) {
        counter->IsPlayer = true;
        counter->LapsToDo = static_cast<float>(LapCount);
      }
      if (SceneObject* rig = CarCameraRig.Get())
        if (auto* camera = rig->GetComponent<FollowCamera>()) camera->SetTarget(car);
      car->AddComponent<PlayerRespawn>();
    } else {
      const CarModel model = GetRandomCarModel();
      SceneObject* car = GetScene().Instantiate(modelTemplateMap.at(model), position, rotation);
      if (!car) return;
      if (auto* tracker = car->GetComponent<RouteTracker>()) tracker->SetRoute(route);
      car->SetName(fmt::format("Car{0}", i));
      Opponents.emplace_back(car);
      SwitchComponent<AiDriver>(*car, false);
      if (auto* counter = car->GetComponent<LapCounter>()) {
        counter->IsPlayer = false;
        counter->LapsToDo = static_cast<float>(LapCount);
      }
      CarPainter::Paint(model, *car, GetRandomCarColor());
    }
  }

  // Only now, after the loop has read their positions and rotations; places beyond RacersCount are
  // hidden too.
  for (auto& place : Places)
    if (SceneObject* o = place.Get()) o->SetActive(false);

  // Each opponent's own way of driving, drawn after the grid's draws, and the player's car as the
  // one its catch-up measures against.
  for (auto& car : Opponents)
    if (SceneObject* o = car.Get())
      if (auto* ai = o->GetComponent<AiDriver>()) {
        ai->DrawCharacter();
        ai->catchUpReference = Player;
      }

  if (SceneObject* player = Player.Get()) {
    CarPainter::Paint(*PlayerCarModel, *player, *PlayerCarColor);
    SwitchComponent<UserDriver>(*player, false);
  }

  // One row per racer, the player included: 3 opponents and the player give 4.
  if (SceneObject* o = SimpleViewController.Get())
    if (auto* table = o->GetComponent<SimpleTableViewController>()) table->m_numRows = RacersCount;
}

// Draws leave the pool unchanged, so several opponents can share a model, unlike names, which are
// removed when drawn. The pool is filled in Start and must not be empty here.
CarModel RaceManager::GetRandomCarModel() {
  return models[static_cast<size_t>(Random::Range(0, static_cast<int>(models.size())))];
}

CarColor RaceManager::GetRandomCarColor() {
  return colors[static_cast<size_t>(Random::Range(0, static_cast<int>(colors.size())))];
}

}  // namespace gr
