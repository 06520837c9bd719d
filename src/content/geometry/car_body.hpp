// CarBody: the low-poly body pieces of a car (shells, panels, glass, lights, bumpers), built from
// a side profile and emitted into whichever mesh part and material slot a model wants them in.
//
// Car frame (the vehicle kit's): +Z forward, +Y up, +X right; the origin is on the ground midway
// between the four wheels with the car at rest.
#pragma once

#include "content/geometry/mesh_builder.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"

namespace gr {

/// The side profile of a body. Heights are above the ground, z from the car's centre (+front).
struct BodyProfile {
  float length = 4.1f, width = 1.62f;
  float sill = 0.28f;     // lowest edge of the body
  float noseY = 0.8f;     // top of the body at the nose
  float screenY = 0.93f;  // bonnet top at the windscreen
  float bootY = 0.95f;    // top where the rear glass meets the body
  float tailY = 0.9f;     // top at the tail
  float roofY = 1.42f;
  float zScreen = 0.62f;  // windscreen base
  float zRoofFront = 0.2f, zRoofRear = -0.95f;
  float zBoot = -1.15f;     // rear glass base
  float roofInset = 0.12f;  // each side, roof against the belt line
  /// Front/rear door split for four doors; three-door bodies have one long door per side.
  bool fourDoors = true;
  float zDoorSplit = -0.25f;
  float noseInset = 0.04f;  // nose narrower than the body (each side)
};

class CarBody {
 public:
  CarBody(const BodyProfile& profile, const VehicleTuning& tuning);

  float GroundY() const { return groundY_; }
  float WheelCentreY() const { return wheelY_; }
  /// Top of the body at z (ground-relative heights turned into car-frame y).
  float TopY(float z) const;

  // --- shells: the body between two z stations, its bottom cut out over the wheels
  void Shell(MeshBuilder& mb, size_t slot, float z0, float z1, float sideInset, float topDrop) const;
  /// Nose to windscreen, windscreen to rear glass, rear glass to tail.
  void FrontShell(MeshBuilder& mb, size_t slot) const;
  void MiddleShell(MeshBuilder& mb, size_t slot) const;
  void RearShell(MeshBuilder& mb, size_t slot) const;

  // --- panels laid on the shells
  /// The bonnet as `strips` strips across the car, strip i into slot slots[i].
  void Bonnet(MeshBuilder& mb, const std::vector<size_t>& slots) const;
  /// The boot lid (saloons), likewise in strips.
  void BootLid(MeshBuilder& mb, const std::vector<size_t>& slots) const;
  /// A door panel: side -1 left, +1 right; which 0 front (or the only door), 1 rear.
  void Door(MeshBuilder& mb, size_t slot, int side, int which) const;
  void DoorHandle(MeshBuilder& mb, size_t slot, int side, int which) const;
  /// Tailgate panel below the rear glass, on the tail face (hatchbacks, the jeep).
  void TailPanel(MeshBuilder& mb, size_t slot) const;

  // --- greenhouse
  void Glass(MeshBuilder& mb, size_t slot) const;
  void Roof(MeshBuilder& mb, size_t slot) const;
  void Pillars(MeshBuilder& mb, size_t slot) const;
  void Spoiler(MeshBuilder& mb, size_t slot) const;

  // --- details
  void FrontBumper(MeshBuilder& mb, size_t slot, float depth) const;
  void RearBumper(MeshBuilder& mb, size_t slot, float depth) const;
  void Headlights(MeshBuilder& mb, size_t slot, bool round4) const;
  void Grille(MeshBuilder& mb, size_t slot) const;
  void TailLights(MeshBuilder& mb, size_t slot) const;
  void Indicators(MeshBuilder& mb, size_t slot) const;
  void Plates(MeshBuilder& mb, size_t slot) const;
  void SideTrim(MeshBuilder& mb, size_t slot) const;
  void SpareWheel(MeshBuilder& mb, size_t slot) const;

  /// A wheel mesh: tyre in slot 0, hub in slot 1, centred on its own origin.
  static MeshPtr WheelMesh(float radius, float halfWidth);

  const BodyProfile& Profile() const { return p_; }

 private:
  float Y(float aboveGround) const { return groundY_ + aboveGround; }
  /// Bottom of the body at z: the sill, or the arch top over a wheel.
  float BottomY(float z) const;
  float DoorFront(int which) const;
  float DoorRear(int which) const;
  /// A thin beam from a to b with a square section.
  static void Beam(MeshBuilder& mb, size_t slot, const Vec3& a, const Vec3& b, float thickness);

  BodyProfile p_;
  float groundY_, wheelY_, wheelRadius_, axleFront_, axleRear_;
};

}  // namespace gr
