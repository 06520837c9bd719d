#include "content/geometry/garage_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/material.hpp"

namespace gr {
namespace {

constexpr float kTurntableRadius = 2.6f;
constexpr float kTurntableHeight = 0.16f;
constexpr float kMapTableTop = 0.9f;

// Tyres lying flat, one on another: upright cylinders whose bottoms nobody sees (they rest on the
// floor or on the tyre below, the camera looks down on them), the top one's hole a dark disc.
void TyreStack(MeshBuilder& b, const Vec3& base, int count) {
  Vec3 at = base;
  for (int i = 0; i < count; ++i) {
    at = base + Vec3(0.02f * static_cast<float>(i % 2), 0.23f * static_cast<float>(i), 0);
    b.CylinderY(kGarageRubber, at, 0.34f, 0.34f, 0.22f, 12, MeshBuilder::Ends::Top);
  }
  // +X turned up.
  b.Disc(kGarageMetal, at + Vec3(0, 0.222f, 0), AngleAxis(90.0f, Vec3(0, 0, 1)), 0.17f, 10);
}

// A wall's inner face from (x0, z0) to (x1, z1), `normal` pointing into the room: the painted band
// at its foot, the wall above, and the stripe.
void Wall(MeshBuilder& b, Vec2 from, Vec2 to, Vec3 normal) {
  // `inset` moves the quad off the wall along the normal. The winding is chosen from `normal`, so
  // a wall's two ends may be given in either order.
  auto quad = [&](size_t slot, float y0, float y1, float inset) {
    const Vec3 n = normal * inset;
    b.OrientedQuad(slot, Vec3(from.x, y0, from.y) + n, Vec3(to.x, y0, to.y) + n, Vec3(to.x, y1, to.y) + n,
                   Vec3(from.x, y1, from.y) + n, normal);
  };
  quad(kGarageWallLow, 0.0f, 1.1f, 0.0f);
  quad(kGarageWall, 1.1f, kGarageHeight, 0.0f);
  // Overlaps the upper wall quad, hence the 0.01 offset into the room that keeps it in front.
  quad(kGarageStripe, 2.3f, 2.6f, 0.01f);
}

}  // namespace

float TurntableTop() { return kTurntableHeight; }
float TurntableRadius() { return kTurntableRadius; }
float MapTableTop() { return kMapTableTop; }

MeshPtr GarageRoomMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b(kGarageSlotCount);
    const float w = kGarageHalfWidth, back = kGarageBack, front = kGarageFront;
    // The floor: one face, its texture (with the lamps' light on it) once over all of it, u across
    // x and v from the back wall to the front one.
    b.Quad(kGarageFloor, {-w, 0, back}, {w, 0, back}, {w, 0, front}, {-w, 0, front});
    // Safety markings round the turntable and the map table.
    for (int i = 0; i < 40; ++i) {
      const float a0 = 6.2831853f * static_cast<float>(i) / 40.0f, a1 = a0 + 6.2831853f / 80.0f;
      const float r0 = kTurntableRadius + 0.3f, r1 = r0 + 0.06f;
      auto p = [](float r, float a) { return Vec3(std::cos(a) * r, 0.004f, std::sin(a) * r); };
      b.OrientedQuad(kGarageStripe, p(r0, a0), p(r1, a0), p(r1, a1), p(r0, a1), kWorldUp);
    }
    Wall(b, {-w, back}, {w, back}, -kForward);
    Wall(b, {-w, front}, {w, front}, kForward);
    Wall(b, {-w, front}, {-w, back}, kRight);
    Wall(b, {w, front}, {w, back}, -kRight);
    // The ceiling the lamps hang from: the room is closed, so it draws no sky.
    b.OrientedQuad(kGarageCeiling, {-w, kGarageHeight, back}, {w, kGarageHeight, back},
                   {w, kGarageHeight, front}, {-w, kGarageHeight, front}, -kWorldUp);

    // The roller door in the back wall: a frame and horizontal slats.
    b.Box(kGarageMetal, {0, 2.4f, back - 0.08f}, {3.3f, 2.4f, 0.06f});
    for (int i = 0; i < 16; ++i)
      b.Box(kGarageDoor, {0, 0.15f + 0.28f * static_cast<float>(i), back - 0.16f}, {3.1f, 0.12f, 0.03f});
    b.Box(kGarageStripe, {0, 4.95f, back - 0.15f}, {3.3f, 0.12f, 0.05f});

    // Hanging lamps: long housings with lit undersides, on thin rods.
    for (float z : kGarageLampRows)
      for (float x : kGarageLampColumns) {
        b.Box(kGarageMetal, {x, 5.35f, z}, {1.2f, 0.07f, 0.18f});
        b.Box(kGarageLamp, {x, 5.27f, z}, {1.12f, 0.012f, 0.13f});
        for (float s : {-1.0f, 1.0f}) b.Box(kGarageMetal, {x + s * 0.9f, 6.2f, z}, {0.012f, 0.8f, 0.012f});
      }

    // Dressing along the back wall: tyre stacks, a red tool cabinet, oil drums.
    TyreStack(b, {-7.2f, 0, 7.0f}, 6);
    TyreStack(b, {-6.4f, 0, 7.1f}, 4);
    TyreStack(b, {-8.0f, 0, 6.9f}, 3);
    b.Box(kGarageStripe, {6.2f, 0.55f, 7.55f}, {1.1f, 0.55f, 0.35f});
    for (int i = 0; i < 5; ++i)
      b.Box(kGarageMetal, {6.2f, 0.15f + 0.2f * static_cast<float>(i), 7.19f}, {1.0f, 0.012f, 0.01f});
    b.Box(kGarageMetal, {6.2f, 1.13f, 7.55f}, {1.14f, 0.03f, 0.38f});
    for (float x : {8.4f, 9.2f}) b.CylinderY(kGarageDoor, {x, 0, 7.2f}, 0.3f, 0.3f, 0.9f, 10);
    // A workbench along the left wall with a pegboard of tools above it, and shelves of tyres.
    const float lw = -w + 0.45f;
    b.Box(kGarageWood, {lw, 0.92f, -2.0f}, {0.42f, 0.04f, 2.2f});
    for (float z : {-4.0f, 0.0f})
      for (float x : {lw - 0.3f, lw + 0.3f}) b.Box(kGarageMetal, {x, 0.45f, z}, {0.03f, 0.45f, 0.03f});
    b.Box(kGarageWood, {-w + 0.05f, 2.0f, -2.0f}, {0.03f, 0.7f, 2.0f});
    for (int i = 0; i < 7; ++i)
      b.Box(kGarageMetal,
            {-w + 0.1f, 1.8f + 0.25f * static_cast<float>(i % 2), -3.5f + 0.5f * static_cast<float>(i)},
            {0.02f, 0.22f, 0.03f});
    TyreStack(b, {lw + 0.7f, 0, -7.5f}, 5);
    for (float y : {0.9f, 2.0f}) {
      b.Box(kGarageWood, {lw, y, 4.0f}, {0.45f, 0.03f, 2.4f});
      for (int i = 0; i < 5; ++i)
        b.Cylinder(kGarageRubber, {lw, y + 0.35f, 2.1f + 0.95f * static_cast<float>(i)}, Quat(1, 0, 0, 0),
                   0.33f, 0.11f, 12);
    }
    for (float z : {1.6f, 6.4f}) b.Box(kGarageMetal, {lw, 1.1f, z}, {0.45f, 1.1f, 0.03f});
    // Posters and a clock on the right wall, behind the map table.
    b.Box(kGarageDoor, {w - 0.02f, 3.4f, -1.6f}, {0.01f, 0.8f, 0.6f});
    b.Box(kGarageStripe, {w - 0.03f, 3.4f, -1.6f}, {0.01f, 0.7f, 0.5f});
    b.Box(kGarageDoor, {w - 0.02f, 3.4f, 1.6f}, {0.01f, 0.8f, 0.6f});
    b.Box(kGarageWallLow, {w - 0.03f, 3.4f, 1.6f}, {0.01f, 0.7f, 0.5f});
    // The clock's back faces the wall.
    b.Cylinder(kGarageMetal, {w - 0.04f, 4.6f, 0.0f}, Quat(1, 0, 0, 0), 0.35f, 0.03f, 16,
               MeshBuilder::Ends::Bottom);
    b.Cylinder(kGarageLamp, {w - 0.08f, 4.6f, 0.0f}, Quat(1, 0, 0, 0), 0.3f, 0.01f, 16,
               MeshBuilder::Ends::Bottom);
    return b.Build();
  }();
  return mesh;
}

float GarageLampLight(float x, float z) {
  // Each pool is a stack of rings of light, one layer fewer each step out from under the lamp (5
  // layers there, stretched along the rows of lamps; 4 round the table), smoothed into a ramp;
  // where pools overlap their layers add up. Seen through n layers of 6 % each, the floor takes
  // 1 - 0.94^n of the lamps' colour.
  auto layers = [](float dx, float dz, float stretchX, float inner, float outer, float count) {
    const float d = std::sqrt(dx * dx / (stretchX * stretchX) + dz * dz);
    const float step = (outer - inner) / (count - 1.0f);
    return std::clamp((outer - d) / step + 0.5f, 0.0f, count);
  };
  float n = layers(x - kMapTableX, z - kMapTableZ, 1.0f, 1.5f, 3.9f, 4.0f);
  for (float row : kGarageLampRows)
    for (float column : kGarageLampColumns) n += layers(x - column, z - row, 1.25f, 1.0f, 3.8f, 5.0f);
  return 1.0f - std::pow(0.94f, n);
}

void DefineGarageFloorTexture() {
  Resources::DefineTexture(kGarageFloorTexture,
                           {"concrete", [](const Vec3& c, float u, float v) {
                              // The floor's quad: u across x, v from the back
                              // wall to the front one.
                              const float x = -kGarageHalfWidth + 2.0f * kGarageHalfWidth * u;
                              const float z = kGarageBack - (kGarageBack - kGarageFront) * v;
                              const float light = GarageLampLight(x, z);
                              return c * kGarageFloorShade *
                                     (Vec3(1.0f) + kGarageLampGain * light * kGarageLampTint);
                            }});
}

MeshPtr TurntableBaseMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b(kTurntableSlotCount);
    // Standing on the floor, seen from above: no bottoms. Of their tops only the rims show, round
    // the top standing on the base and the base standing in the light: whole discs there would be
    // pixels drawn under others.
    const float baseHeight = kTurntableHeight - 0.04f;
    b.CylinderY(kTurntableBase, {0, 0, 0}, kTurntableRadius + 0.12f, kTurntableRadius + 0.06f, baseHeight, 48,
                MeshBuilder::Ends::Open);
    b.RingY(kTurntableBase, {0, baseHeight, 0}, kTurntableRadius - 0.05f, kTurntableRadius + 0.06f, 48);
    b.CylinderY(kTurntableLight, {0, 0.02f, 0}, kTurntableRadius + 0.125f, kTurntableRadius + 0.125f, 0.035f,
                48, MeshBuilder::Ends::Open);
    // The base is R + 0.09 wide at the light's top.
    b.RingY(kTurntableLight, {0, 0.055f, 0}, kTurntableRadius + 0.07f, kTurntableRadius + 0.125f, 48);
    return b.Build();
  }();
  return mesh;
}

MeshPtr TurntableTopMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b(kTurntableSlotCount);
    // Its bottom lies on the base.
    b.CylinderY(kTurntableTop, {0, kTurntableHeight - 0.04f, 0}, kTurntableRadius, kTurntableRadius, 0.04f,
                48, MeshBuilder::Ends::Top);
    // Radial grooves: the top is seen to turn.
    for (int i = 0; i < 12; ++i) {
      const Quat r = AngleAxis(30.0f * static_cast<float>(i), kWorldUp);
      b.Box(kTurntableMark, r * Vec3(0, kTurntableHeight + 0.002f, kTurntableRadius * 0.78f),
            {0.025f, 0.002f, kTurntableRadius * 0.19f}, r);
    }
    b.CylinderY(kTurntableMark, {0, kTurntableHeight, 0}, 0.35f, 0.35f, 0.004f, 16, MeshBuilder::Ends::Top);
    return b.Build();
  }();
  return mesh;
}

MeshPtr MapTableMesh() {
  static const MeshPtr mesh = [] {
    MeshBuilder b(kMapTableSlotCount);
    // Centred half a thickness below kMapTableTop, so the upper face lands exactly on the height
    // MapTableTop() reports.
    b.Box(kMapTableWood, {0, kMapTableTop - 0.05f, 0}, {1.45f, 0.05f, 1.45f});
    // The legs reach 0.84 and end inside the slab, which begins at 0.8, so no gap can show.
    for (float x : {-1.3f, 1.3f})
      for (float z : {-1.3f, 1.3f}) b.Box(kMapTableMetal, {x, 0.42f, z}, {0.05f, 0.42f, 0.05f});
    for (float s : {-1.0f, 1.0f}) {
      b.Box(kMapTableMetal, {0, 0.2f, s * 1.3f}, {1.3f, 0.03f, 0.03f});
      b.Box(kMapTableMetal, {s * 1.3f, 0.2f, 0}, {0.03f, 0.03f, 1.3f});
    }
    return b.Build();
  }();
  return mesh;
}

}  // namespace gr
