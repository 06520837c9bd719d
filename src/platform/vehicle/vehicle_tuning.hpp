// VehicleTuning: the handling of one car model, and the loader of the tunings file.
//
// Geometry: the car object's origin is on the ground, midway between the four wheels, with the car
// at rest; +Z forward, +Y up, +X right. Units are metres, seconds, kilograms and newtons.
//
// Tunings file (assets/cars/tunings.txt): '#' starts a comment; "[Model]" starts a model's section;
// "key = value" lines inside a section set the field of that name (halfExtents takes three numbers).
// Keys a section leaves out keep the defaults below. Models: Vaz2107, Vaz21099, VazNiva, Vaz2108, Uaz469.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/math.hpp"

namespace gr {

/// Per-model handling: what makes the five cars feel different.
struct VehicleTuning {
  float mass = 1100.0f;  // kg
  /// Greatest drive force at the wheels, N; it tapers off towards the top speed.
  float enginePower = 4200.0f;
  /// Speed at which the drive force reaches zero, m/s (the car tops out a little below it).
  float topSpeed = 44.0f;
  float reversePower = 2500.0f;  // greatest drive force in reverse, N
  float reverseSpeed = 10.0f;    // m/s
  float brakeForce = 9500.0f;    // braking force of all four wheels together, N
  float frontBrakeShare = 0.6f;  // share of the braking on the front axle
  /// Share of the drive on the front axle: 0 rear drive, 1 front drive, 0.5 four-wheel drive.
  float driveFront = 0.0f;
  float maxSteerDegrees = 32.0f;  // front wheel lock at standstill
  /// Fraction of the lock left at top speed (speed-sensitive steering).
  float steerAtTopSpeed = 0.25f;
  float steerSpeed = 160.0f;  // degrees per second the front wheels turn towards the input
  float grip = 1.2f;          // tyre friction coefficient (about the lateral grip in g)
  /// Rear tyres' grip relative to the front: above 1 the car runs wide at the limit rather than spin.
  float rearGrip = 1.12f;
  float handbrakeGrip = 0.45f;  // rear grip fraction while the handbrake is full on
  /// Spring rate per kg of car and per wheel, N/m/kg.
  float suspensionStiffness = 28.0f;
  float suspensionDamping = 0.45f;     // fraction of critical damping
  float suspensionRestLength = 0.35f;  // m
  float suspensionTravel = 0.25f;      // m
  /// How much of the tyres' side force rolls the body (0 none, 1 all).
  float rollInfluence = 0.08f;
  float antiRoll = 0.6f;                 // anti-roll bar rate as a fraction of the spring rate
  float wheelRadius = 0.32f;             // m
  Vec3 halfExtents{0.85f, 0.55f, 2.1f};  // chassis box, m
  float groundClearance = 0.22f;         // chassis box bottom above the ground at rest, m
  float wheelbaseHalf = 1.3f;            // m
  float trackHalf = 0.75f;               // m
  /// Centre of mass relative to the chassis box centre, m (below it: stability).
  float centerOfMassHeight = -0.45f;
  float drag = 0.42f;                // aerodynamic drag, N per (m/s)^2
  float rollingResistance = 0.015f;  // fraction of the weight

  /// Centre of the chassis box in the car object's axes.
  Vec3 ChassisCenter() const { return {0.0f, groundClearance + halfExtents.y, 0.0f}; }
  /// Centre of mass in the car object's axes.
  Vec3 CenterOfMass() const { return ChassisCenter() + Vec3(0.0f, centerOfMassHeight, 0.0f); }
};

/// Reads tunings from text; `source` names it in messages. Throws std::runtime_error with the line
/// number on an unknown key, a bad number, a line outside a section or a malformed section header.
std::map<std::string, VehicleTuning> ParseVehicleTunings(std::string_view text, std::string_view source);

/// Reads the tunings file at `path` (see the format above), by model name. Throws std::runtime_error
/// when the file cannot be read or is malformed.
std::map<std::string, VehicleTuning> LoadVehicleTunings(const std::string& path);

}  // namespace gr
