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
  kGarageSlotCount
};

/// Floor, walls, roller door, hanging lamps, tyre stacks, cabinet, workbench, drums.
MeshPtr GarageRoomMesh();
/// Where the ceiling lamps hang (5.3 m up): rows along z, columns along x. The camera that looks
/// down at the map table stands 6 to 8 m out along +x and 5 to 7 m up: no lamp there.
constexpr float kGarageLampRows[] = {-6.0f, 0.5f, 6.0f}, kGarageLampColumns[] = {-5.0f, 0.0f, 5.0f};
/// Where the map table stands on the floor.
constexpr float kMapTableX = 11.0f, kMapTableZ = 0.0f;
/// The light the lamps throw: pools on the floor under them and round the map table (lit from
/// out of view), for a see-through glowing material. Slot i holds the parts of the pools that
/// i + 1 layers of light cover; its material's opacity is LightPoolOpacity(i, one layer's).
inline constexpr size_t kLightPoolLayers = 5;
MeshPtr GarageLightPoolsMesh();
float LightPoolOpacity(size_t slot, float layerOpacity);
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
