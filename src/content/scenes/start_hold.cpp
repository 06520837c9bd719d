#include "content/scenes/start_hold.hpp"

#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "race/race_manager.hpp"

namespace gr {

void StartHold::Update() {
  if (!holding) return;
  SceneObject& car = gameObject();
  auto* ai = car.GetComponent<AiDriver>();
  auto* body = car.GetComponent<RigidBody>();
  const RaceManager* race = RaceManager::RaceManagerObject.Get();
  if (!race || race->StartTime) {
    if (body) body->SetKinematic(false);
    if (ai) ai->SetEnabled(true);
    holding = false;
    SetEnabled(false);
    return;
  }
  // Before the countdown's first step the grid may settle, and so may this car.
  if (ai) ai->SetEnabled(false);
  if (body) body->SetKinematic(race->State() != "start");
}

}  // namespace gr
