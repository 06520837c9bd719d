/*
 * Alternates between watching an AI car for headway and driving it backwards. Start must run
 * first, as it sets the anchor position and time that Update measures from and finds the drive and
 * driver. The AiDriver is disabled for the whole reverse phase and enabled again when it ends.
 */
#include "cars/emergency_reverse_movement.hpp"

#include "platform/game_time.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {

void EmergencyReverseMovement::Start() {
  lastMovePosition = gameObject().Position();
  lastMoveTime = Clock().Now();
  reverseMovement = false;
  carController = gameObject().GetComponent<VehicleDrive>();
  carAiControl = gameObject().GetComponent<AiDriver>();
}

void EmergencyReverseMovement::Update() {
  // Wall clock, not game time: a long pause counts towards being stuck.
  const WallTime now = Clock().Now();
  if (reverseMovement) {
    if (now - reverseMoveStartTime > reverseSecondsTime) {
      if (AiDriver* ai = carAiControl.Get()) ai->SetEnabled(true);
      reverseMovement = false;
      // The anchor restarts here because lastMoveTime still dates from the start of the phase,
      // over 10 seconds ago; a car back near its old anchor would otherwise count as stuck at
      // once.
      lastMoveTime = now;
      lastMovePosition = gameObject().Position();
    } else if (VehicleDrive* drive = carController.Get()) {
      drive->Move(0.0f, 0.0f, -1.0f, 0.0f);
    }
    return;
  }
  if (Time().frameCount % 50 != 0) return;

  const Vec3 position = gameObject().Position();
  // Headway is measured from a fixed anchor, so rocking on the spot does not count as moving.
  if (!(glm::distance(position, lastMovePosition) < stuckDistanceThreshold)) {
    // A distance of exactly 1 counts as headway, and so does NaN, because the test is a negated
    // less-than.
    lastMovePosition = position;
    lastMoveTime = now;
    return;
  }
  if (now - lastMoveTime > stuckSecondsTime) {
    reverseMovement = true;
    if (auto* body = gameObject().GetComponent<RigidBody>())
      body->AddRelativeForce(Vec3(0.0f, 0.0f, -reversePush));
    lastMovePosition = position;
    lastMoveTime = now;
    reverseMoveStartTime = now;
    if (AiDriver* ai = carAiControl.Get()) ai->SetEnabled(false);
  }
}

}  // namespace gr
