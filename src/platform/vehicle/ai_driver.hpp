// AiDriver: while switched on, drives the car toward its target and picks throttle and brake.
//
// On a route (the target is the look-ahead target of the car's own RouteTracker) it drives as a
// racer: along the route's RacingLine, at the target's distance ahead, at the speed from which it
// can still brake for every bend of the line within its braking distance. It looks at the cars
// round it (CarRadar): it holds back behind a car it cannot pass, pulls out to the side of the road
// that has room when it is faster, and leaves a car's width to a car beside it; the road's width
// keeps it off the barriers. Chasing a car (a pursuer's target) it stays on the road too: it drives
// the route up to the chased car and then follows it closely, and treats every other car as any
// racer does. A target that is neither is driven at straight (pure pursuit).
//
// Each driver has a character (pace, cornering, braking, aggression, reaction at the start, form,
// mistakes; DriverCharacter) and an optional catch-up on the distance to a reference car. Wedged
// against a barrier or a car it backs off by itself for a moment, long before the stuck recovery
// would. Switched off or removed it gives no input. Without a target it falls back to its own
// tracker's look-ahead target, if any. Nothing is allocated per frame.
#pragma once

#include <cmath>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/vehicle/driver_character.hpp"

namespace gr {

class SceneObject;
class VehicleDrive;
class RouteTracker;
class RigidBody;
class WaypointRoute;
struct RadarBlip;

class AiDriver : public Component {
 public:
  /// The transform to steer toward (another car, or a look-ahead target).
  void SetTarget(SceneObject* target) { target_ = target; }
  SceneObject* Target() const { return target_.Get(); }
  /// Caution in corners 0..1 (lower is braver); set per car model.
  float cornerCaution = 0.5f;
  /// Fraction of the car's top speed it aims for on straights; set per car model.
  float speedFactor = 1.0f;

  /// This driver's own way of driving (neutral unless drawn or set).
  DriverCharacter character;
  /// What DrawCharacter draws from (the tuning data's ranges).
  DriverCharacterRanges characterRanges;
  /// Draws `character` from `characterRanges` with the process-wide random source.
  void DrawCharacter() { character = characterRanges.Draw(); }
  /// The catch-up bounds, and the car whose distance along the route they act on (the player's
  /// car); without a reference there is no catch-up.
  CatchUp catchUp;
  Ref<SceneObject> catchUpReference;

  /// The speed (m/s) the driver aimed for on its last update (for tests and debugging).
  float DesiredSpeed() const { return desiredSpeed_; }
  /// The offset across the road (m, + right of the route) it aimed for on its last update on a
  /// route; 0 otherwise.
  float DesiredLateral() const { return desiredLateral_; }
  /// The catch-up factor of its last update (1: none).
  float CatchUpFactor() const { return catchUpFactor_; }

  void Update() override;

 private:
  struct Aim {
    Vec3 point{0.0f};
    Vec3 heading{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;    // m/s it wants in the bends and on the straight
    float cap = INFINITY;  // m/s it must not exceed (held up by a car ahead), even in a bend
    bool blocked = false;  // nose to tail with a stopped car it means to pass: back off to get round
  };
  struct Limits {
    float top, lateral, decel;  // m/s, m/s^2, m/s^2
  };
  /// Racing along the route: the line, the cars round it, and (when chasing) the chased car.
  Aim DriveRoute(const WaypointRoute& route, const RouteTracker& tracker, const Limits& limits,
                 const RadarBlip* chased);
  void Pedals(VehicleDrive& drive, const Aim& aim, const Limits& limits);
  float CatchUpAt(const WaypointRoute& route, float progress);
  /// A uniform number in [0, 1) from the driver's own dice.
  float Roll();

  Ref<SceneObject> target_;
  Ref<VehicleDrive> drive_;
  Ref<RouteTracker> tracker_;
  Ref<RigidBody> body_;
  Ref<RouteTracker> referenceTracker_;
  float desiredSpeed_ = 0.0f;
  float desiredLateral_ = 0.0f;
  float catchUpFactor_ = 1.0f;
  float elapsed_ = 0.0f;  // game seconds since this driver started (the start signal)
  // Tactics: the offset from the racing line it is moving towards, and the car it is passing.
  float tactic_ = 0.0f;
  int passSide_ = 0;  // -1 left, +1 right, 0 none
  Ref<const VehicleDrive> passing_;
  float blockedFor_ = 0.0f;
  // Getting unstuck: how long it has been wedged, and the reverse it is making.
  float wedgedFor_ = 0.0f;
  float unstickFor_ = 0.0f;
  float unstickSteer_ = 0.0f;
  // Mistakes: its own dice, and whether it is in a bend and has fluffed this one.
  uint64_t dice_ = 0;
  bool diceSeeded_ = false;
  bool inBend_ = false;
  bool fluffed_ = false;
  // The reference car's distance is counted on its own tracker's scale: the offset between the two.
  bool referenceCalibrated_ = false;
  float referenceOffset_ = 0.0f;
};

}  // namespace gr
