// CarBody: the low-poly body pieces of a car (shells, panels, glass, lights, bumpers, wheels),
// built from a side profile and emitted into whichever mesh part and material slot a model wants
// them in. Shells are lofted through eight-sided sections (chamfered shoulders and sills) and
// cut out over the wheels in a trapezoid, so a body reads as a car rather than a box.
//
// Car frame (the vehicle kit's): +Z forward, +Y up, +X right; the origin is on the ground midway
// between the four wheels with the car at rest.
#pragma once

#include <vector>

#include "content/geometry/mesh_builder.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"

namespace gr {

enum class LampStyle {
  TwinSquare,  // two square lamps a side (headlamps) or tall square clusters (tail lamps)
  WideStrip,   // one wide, low lamp a side
  Round,
};
enum class BumperStyle {
  Chrome,   // a thin blade that wraps round the corners
  Plastic,  // a deep moulding that runs back along the sides
  Steel,    // a square beam standing off the body
};
enum class RimStyle {
  Hubcap,  // a large chrome cap with slots
  Alloy,   // four broad spokes
  Steel,   // a plain disc with round holes
};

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
  float shoulder = 0.07f;   // chamfer along the top edges of the sides
  float rocker = 0.05f;     // chamfer along the bottom edges
  float corner = 0.07f;     // corners of the nose and the tail, seen from above
  float archFlare = 0.0f;   // how far wheel-arch flares stand out from the sides
  LampStyle headlamps = LampStyle::WideStrip;
  LampStyle tailLamps = LampStyle::WideStrip;
  BumperStyle bumpers = BumperStyle::Plastic;
  RimStyle rims = RimStyle::Steel;
  /// The jeep: an open tub behind a framed windscreen, with seats and the hoops of a folded top.
  bool openTop = false;
  /// Front wings standing beside a narrower bonnet (the jeep).
  bool wings = false;
};

class CarBody {
 public:
  CarBody(const BodyProfile& profile, const VehicleTuning& tuning);
  /// The same body as a car a little way off shows it, in the same pieces and slots: its thin
  /// pieces (lamps, plates, handles, trim, grilles) only the faces they show, round lamps with
  /// fewer sides, the shells without the chamfers along their bottoms.
  CarBody Simpler() const;
  bool IsSimpler() const { return simple_; }

  float GroundY() const { return groundY_; }
  float WheelCentreY() const { return wheelY_; }
  /// Top of the body at z (ground-relative heights turned into car-frame y).
  float TopY(float z) const;
  /// Half the body's width at z, `inset` narrower: the nose and the tail round in.
  float HalfWidth(float z, float inset = 0.0f) const;

  // --- shells: the body between two z stations, its bottom cut out over the wheels
  void Shell(MeshBuilder& mb, size_t slot, float zBack, float zFront, float sideInset, float topDrop) const;
  /// Nose to windscreen, windscreen to rear glass, rear glass to tail.
  void FrontShell(MeshBuilder& mb, size_t slot) const;
  void MiddleShell(MeshBuilder& mb, size_t slot) const;
  void RearShell(MeshBuilder& mb, size_t slot) const;
  /// The jeep's front wings over the front wheels, beside the bonnet.
  void Wings(MeshBuilder& mb, size_t slot) const;
  /// Flares round the four wheel arches, standing out by archFlare.
  void ArchFlares(MeshBuilder& mb, size_t slot) const;

  // --- panels laid on the shells
  /// The bonnet as `slots.size()` strips across the car, strip i into slot slots[i].
  void Bonnet(MeshBuilder& mb, const std::vector<size_t>& slots) const;
  /// The boot lid (saloons), likewise in strips.
  void BootLid(MeshBuilder& mb, const std::vector<size_t>& slots) const;
  /// A door panel: side -1 left, +1 right; which 0 front (or the only door), 1 rear.
  void Door(MeshBuilder& mb, size_t slot, int side, int which) const;
  void DoorHandle(MeshBuilder& mb, size_t slot, int side, int which) const;
  /// Tailgate panel below the rear glass, on the tail face (hatchbacks, the jeep).
  void TailPanel(MeshBuilder& mb, size_t slot) const;

  // --- greenhouse
  /// Side, front and rear glass; the open jeep has only its windscreen.
  void Glass(MeshBuilder& mb, size_t slot) const;
  /// The roof panel; the open jeep gets the hoops of its folded top instead.
  void Roof(MeshBuilder& mb, size_t slot) const;
  /// Window pillars; the open jeep gets its windscreen frame.
  void Pillars(MeshBuilder& mb, size_t slot) const;
  void Spoiler(MeshBuilder& mb, size_t slot) const;
  /// Door mirrors at the foot of the windscreen pillars.
  void Mirrors(MeshBuilder& mb, size_t slot) const;
  /// The open jeep's floor and seats, seen over the sides of the tub.
  void Interior(MeshBuilder& mb, size_t slot) const;

  // --- details
  void FrontBumper(MeshBuilder& mb, size_t slot, float depth) const;
  void RearBumper(MeshBuilder& mb, size_t slot, float depth) const;
  void Headlights(MeshBuilder& mb, size_t slot) const;
  void Grille(MeshBuilder& mb, size_t slot) const;
  void TailLights(MeshBuilder& mb, size_t slot) const;
  void Indicators(MeshBuilder& mb, size_t slot) const;
  void Plates(MeshBuilder& mb, size_t slot) const;
  void SideTrim(MeshBuilder& mb, size_t slot) const;
  void SpareWheel(MeshBuilder& mb, size_t slot) const;

  /// A wheel mesh: tyre in slot 0, rim in slot 1, centred on its own origin, its axle along X. The
  /// rim, with spokes or holes that show it turning, is on the face towards `outward` (+1: +X, a
  /// right-hand wheel; -1 a left-hand one).
  static MeshPtr WheelMesh(float radius, float halfWidth, RimStyle style, float outward);

  const BodyProfile& Profile() const { return p_; }

 private:
  float Y(float aboveGround) const { return groundY_ + aboveGround; }
  /// Bottom of the body at z: the sill, rising in a trapezoid over each wheel.
  float BottomY(float z) const;
  float DoorFront(int which) const;
  float DoorRear(int which) const;
  /// Height of the front face's lamp line.
  float LampY() const;
  /// z stations between zBack and zFront where the body's outline bends; without `arches`, only
  /// where its top and its width bend (what lies on top).
  std::vector<float> Stations(float zBack, float zFront, bool arches = true) const;
  /// A thin piece laid on the body, its face towards the axis `outward`: a box, or in the simpler
  /// body that face alone (its edges would be a pixel or less).
  void Piece(MeshBuilder& mb, size_t slot, const Vec3& centre, const Vec3& half, const Vec3& outward) const;
  /// A round lamp facing the axis `outward`, its face at `centre` + outward * 0.012.
  void RoundLamp(MeshBuilder& mb, size_t slot, const Vec3& centre, float radius, int sides,
                 float outward) const;
  /// A thin beam from a to b with a square section; in the simpler body without its ends, which lie
  /// in what it joins.
  void Beam(MeshBuilder& mb, size_t slot, const Vec3& a, const Vec3& b, float thickness) const;

  BodyProfile p_;
  float groundY_, wheelY_, wheelRadius_, axleFront_, axleRear_;
  bool simple_ = false;
};

}  // namespace gr
