// The showroom garage: the room with its dressing, the turntable the chosen car turns on, and
// the table that carries a track's model. Low-poly, in a few material slots each.
//
// The room stands on the origin: the turntable at its middle, the back wall (a roller door, a
// tool cabinet, stacks of tyres) at +Z, the map table to the right at +X.
#pragma once

#include "content/geometry/mesh_builder.hpp"
#include "platform/mesh.hpp"

namespace gr {

enum GarageSlot : size_t {
  kGarageFloor,
  kGarageWall,
  kGarageWallLow,  // the painted band along the foot of the walls
  kGarageStripe,   // the orange stripe along the walls, the cabinet, the floor markings
  kGarageDoor,
  kGarageLamp,  // the lit undersides of the ceiling lamps
  kGarageMetal,
  kGarageRubber,
  kGarageWood,
  kGarageCeiling,  // lit from below only
  kGarageSlotCount
};

/// Floor, walls, roller door, hanging lamps, tyre stacks, cabinet, workbench, drums.
MeshPtr GarageRoomMesh();
/// Where the ceiling lamps hang (5.3 m up): rows along z, columns along x. The camera that looks
/// down at the map table stands 6 to 8 m out along +x and 5 to 7 m up: no lamp there.
constexpr float kGarageLampRows[] = {-6.0f, 0.5f, 6.0f}, kGarageLampColumns[] = {-5.0f, 0.0f, 5.0f};
/// Where the map table stands on the floor.
constexpr float kMapTableX = 11.0f, kMapTableZ = 0.0f;
/// The light the lamps throw on the floor at (x, z), in pools under them and round the map table
/// (lit from out of view): how much of the lamps' colour the floor takes there, 0 to 1.
float GarageLampLight(float x, float z);
/// The floor's texture: concrete with that light on it, once over the whole floor. The floor's
/// material has the texture's name, and a main colour kGarageFloorShade brighter than the floor
/// looks outside the light (its texels are darkened by as much, so that the light has room).
inline constexpr const char* kGarageFloorTexture = "garage floor";
inline constexpr float kGarageFloorShade = 0.62f;
/// How much brighter the texels are where the floor takes all of the lamps' colour, per channel.
inline constexpr float kGarageLampGain = 2.4f;
inline constexpr Vec3 kGarageLampTint{1.0f, 0.93f, 0.82f};
/// Defines kGarageFloorTexture (once the content starts, before any renderer).
void DefineGarageFloorTexture();
/// The walls' inner faces, for framing: half the width (x), the back (+z) and front (-z) walls.
constexpr float kGarageHalfWidth = 15.0f, kGarageBack = 8.0f, kGarageFront = -16.0f, kGarageHeight = 7.0f;

enum TurntableSlot : size_t {
  kTurntableBase,
  kTurntableLight,
  kTurntableTop,
  kTurntableMark,
  kTurntableSlotCount
};
/// The turntable's fixed base with its ring of light (slots base, light).
MeshPtr TurntableBaseMesh();
/// The turning top, with marks that show it turning (slots top, mark); its surface at TurntableTop().
MeshPtr TurntableTopMesh();
float TurntableTop();
float TurntableRadius();

enum MapTableSlot : size_t { kMapTableWood, kMapTableMetal, kMapTableSlotCount };
/// The map table; its top at MapTableTop().
MeshPtr MapTableMesh();
float MapTableTop();

}  // namespace gr
