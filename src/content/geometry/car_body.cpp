#include "content/geometry/car_body.hpp"

#include <algorithm>
#include <cmath>

namespace gr {
namespace {
constexpr float kArchMargin = 0.1f;  // arch opening beyond the tyre, front and back
constexpr float kPanel = 0.03f;      // thickness of bonnet, boot lid and door skins
}  // namespace

CarBody::CarBody(const BodyProfile& profile, const VehicleTuning& t) : p_(profile) {
  // The car's origin is on the ground midway between the wheels, at rest.
  groundY_ = 0.0f;
  wheelRadius_ = t.wheelRadius;
  wheelY_ = t.wheelRadius;
  axleFront_ = t.wheelbaseHalf;
  axleRear_ = -t.wheelbaseHalf;
}

float CarBody::TopY(float z) const {
  const float half = p_.length * 0.5f;
  struct K {
    float z, y;
  };
  const K k[4] = {{half, p_.noseY}, {p_.zScreen, p_.screenY}, {p_.zBoot, p_.bootY}, {-half, p_.tailY}};
  if (z >= k[0].z) return Y(k[0].y);
  for (int i = 0; i < 3; ++i) {
    if (z >= k[i + 1].z) {
      float span = k[i].z - k[i + 1].z;
      float t = span > 1e-5f ? (z - k[i + 1].z) / span : 0.0f;
      return Y(k[i + 1].y + (k[i].y - k[i + 1].y) * t);
    }
  }
  return Y(k[3].y);
}

float CarBody::BottomY(float z) const {
  const float arch = wheelRadius_ + kArchMargin;
  const float archTop = wheelY_ + wheelRadius_ + 0.05f;
  if (std::fabs(z - axleFront_) < arch || std::fabs(z - axleRear_) < arch)
    return std::max(archTop, Y(p_.sill));
  return Y(p_.sill);
}

void CarBody::Shell(MeshBuilder& mb, size_t slot, float zBack, float zFront, float sideInset,
                    float topDrop) const {
  const float arch = wheelRadius_ + kArchMargin;
  std::vector<float> cuts{zBack, zFront};
  for (float c : {axleFront_ - arch, axleFront_ + arch, axleRear_ - arch, axleRear_ + arch})
    if (c > zBack + 1e-3f && c < zFront - 1e-3f) cuts.push_back(c);
  // The profile's corners make kinks in the top line; cutting there keeps the top faces flat.
  for (float c : {p_.zScreen, p_.zBoot})
    if (c > zBack + 1e-3f && c < zFront - 1e-3f) cuts.push_back(c);
  std::sort(cuts.begin(), cuts.end());
  const float half = p_.length * 0.5f;
  auto halfWidth = [&](float z) {
    float hw = p_.width * 0.5f - sideInset;
    float t = std::clamp((z - (half - 0.35f)) / 0.35f, 0.0f, 1.0f);  // the nose rounds in
    return hw - p_.noseInset * t;
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    float a = cuts[i], b = cuts[i + 1];
    float yb = BottomY(0.5f * (a + b));
    float ta = TopY(a) - topDrop, tb = TopY(b) - topDrop;
    float wa = halfWidth(a), wb = halfWidth(b);
    mb.Hexahedron(slot, {Vec3{-wa, yb, a}, Vec3{wa, yb, a}, Vec3{wb, yb, b}, Vec3{-wb, yb, b},
                         Vec3{-wa, ta, a}, Vec3{wa, ta, a}, Vec3{wb, tb, b}, Vec3{-wb, tb, b}});
  }
}

void CarBody::FrontShell(MeshBuilder& mb, size_t slot) const {
  Shell(mb, slot, p_.zScreen, p_.length * 0.5f, 0.0f, kPanel);
}

void CarBody::MiddleShell(MeshBuilder& mb, size_t slot) const {
  Shell(mb, slot, p_.zBoot, p_.zScreen, 0.02f, 0.0f);
}

void CarBody::RearShell(MeshBuilder& mb, size_t slot) const {
  // Saloons carry a boot lid on top; elsewhere the rear is one piece.
  bool lid = p_.zBoot > -p_.length * 0.5f + 0.3f;
  Shell(mb, slot, -p_.length * 0.5f, p_.zBoot, 0.0f, lid ? kPanel : 0.0f);
}

static void Strips(const CarBody& body, MeshBuilder& mb, const std::vector<size_t>& slots, float zBack,
                   float zFront, float halfWidth) {
  const size_t n = slots.size();
  for (size_t i = 0; i < n; ++i) {
    float x0 = -halfWidth + 2.0f * halfWidth * static_cast<float>(i) / static_cast<float>(n);
    float x1 = -halfWidth + 2.0f * halfWidth * static_cast<float>(i + 1) / static_cast<float>(n);
    float ta = body.TopY(zBack), tb = body.TopY(zFront);
    mb.Hexahedron(slots[i],
                  {Vec3{x0, ta - kPanel, zBack}, Vec3{x1, ta - kPanel, zBack}, Vec3{x1, tb - kPanel, zFront},
                   Vec3{x0, tb - kPanel, zFront}, Vec3{x0, ta + 0.004f, zBack}, Vec3{x1, ta + 0.004f, zBack},
                   Vec3{x1, tb + 0.004f, zFront}, Vec3{x0, tb + 0.004f, zFront}});
  }
}

void CarBody::Bonnet(MeshBuilder& mb, const std::vector<size_t>& slots) const {
  Strips(*this, mb, slots, p_.zScreen, p_.length * 0.5f - 0.03f, p_.width * 0.5f - p_.noseInset - 0.03f);
}

void CarBody::BootLid(MeshBuilder& mb, const std::vector<size_t>& slots) const {
  Strips(*this, mb, slots, -p_.length * 0.5f + 0.03f, p_.zBoot, p_.width * 0.5f - 0.04f);
}

float CarBody::DoorFront(int which) const {
  if (which == 0) return p_.zScreen - 0.03f;
  return p_.zDoorSplit - 0.01f;
}

float CarBody::DoorRear(int which) const {
  const float clearArch = axleRear_ + wheelRadius_ + kArchMargin + 0.03f;
  if (p_.fourDoors && which == 0) return p_.zDoorSplit + 0.01f;
  if (!p_.fourDoors) return std::max(p_.zDoorSplit, clearArch);
  return std::max(p_.zBoot + 0.05f, clearArch);
}

void CarBody::Door(MeshBuilder& mb, size_t slot, int side, int which) const {
  float zf = DoorFront(which), zb = DoorRear(which);
  float s = static_cast<float>(side);
  float xi = s * (p_.width * 0.5f - 0.025f), xo = s * (p_.width * 0.5f + 0.012f);
  float yb = Y(p_.sill) + 0.05f;
  float tf = TopY(zf) - 0.01f, tb = TopY(zb) - 0.01f;
  mb.Hexahedron(slot, {Vec3{xi, yb, zb}, Vec3{xo, yb, zb}, Vec3{xo, yb, zf}, Vec3{xi, yb, zf},
                       Vec3{xi, tb, zb}, Vec3{xo, tb, zb}, Vec3{xo, tf, zf}, Vec3{xi, tf, zf}});
}

void CarBody::DoorHandle(MeshBuilder& mb, size_t slot, int side, int which) const {
  float z = DoorRear(which) + 0.12f;
  float s = static_cast<float>(side);
  mb.Box(slot, {s * (p_.width * 0.5f + 0.02f), TopY(z) - 0.1f, z}, {0.012f, 0.018f, 0.07f});
}

void CarBody::TailPanel(MeshBuilder& mb, size_t slot) const {
  float z = -p_.length * 0.5f;
  float hw = p_.width * 0.5f - 0.05f;
  mb.Box(slot, {0.0f, 0.5f * (Y(p_.sill) + 0.12f + TopY(z)), z - 0.012f},
         {hw, 0.5f * (TopY(z) - Y(p_.sill) - 0.14f), 0.014f});
}

void CarBody::Glass(MeshBuilder& mb, size_t slot) const {
  float bw = p_.width * 0.5f - 0.05f, tw = p_.width * 0.5f - p_.roofInset;
  float zf = p_.zScreen - 0.02f, zb = p_.zBoot + 0.02f;
  float yf = TopY(zf), yb = TopY(zb), yt = Y(p_.roofY) - 0.04f;
  mb.Hexahedron(slot, {Vec3{-bw, yb, zb}, Vec3{bw, yb, zb}, Vec3{bw, yf, zf}, Vec3{-bw, yf, zf},
                       Vec3{-tw, yt, p_.zRoofRear}, Vec3{tw, yt, p_.zRoofRear}, Vec3{tw, yt, p_.zRoofFront},
                       Vec3{-tw, yt, p_.zRoofFront}});
}

void CarBody::Roof(MeshBuilder& mb, size_t slot) const {
  float hw = p_.width * 0.5f - p_.roofInset + 0.03f;
  float y = Y(p_.roofY);
  mb.Box(slot, {0.0f, y - 0.03f, 0.5f * (p_.zRoofFront + p_.zRoofRear)},
         {hw, 0.035f, 0.5f * (p_.zRoofFront - p_.zRoofRear) + 0.03f});
}

void CarBody::Beam(MeshBuilder& mb, size_t slot, const Vec3& a, const Vec3& b, float t) {
  Vec3 d = b - a;
  float len = glm::length(d);
  if (len < 1e-4f) return;
  Quat r = LookRotation(d / len, std::fabs(d.y / len) > 0.95f ? kForward : kWorldUp);
  mb.Box(slot, 0.5f * (a + b), {t * 0.5f, t * 0.5f, len * 0.5f}, r);
}

void CarBody::Pillars(MeshBuilder& mb, size_t slot) const {
  float bw = p_.width * 0.5f - 0.04f, tw = p_.width * 0.5f - p_.roofInset + 0.01f;
  float yt = Y(p_.roofY) - 0.04f;
  for (float s : {-1.0f, 1.0f}) {
    Beam(mb, slot, {s * bw, TopY(p_.zScreen), p_.zScreen}, {s * tw, yt, p_.zRoofFront}, 0.08f);
    Beam(mb, slot, {s * bw, TopY(p_.zBoot), p_.zBoot}, {s * tw, yt, p_.zRoofRear}, 0.12f);
    // The B pillar stands behind the front door.
    float zb = p_.fourDoors ? p_.zDoorSplit : DoorRear(0);
    if (zb < p_.zRoofFront && zb > p_.zRoofRear)
      Beam(mb, slot, {s * bw, TopY(zb), zb}, {s * tw, yt, zb}, 0.09f);
  }
}

void CarBody::Spoiler(MeshBuilder& mb, size_t slot) const {
  float hw = p_.width * 0.5f - p_.roofInset - 0.02f;
  mb.Box(slot, {0.0f, Y(p_.roofY) + 0.01f, p_.zRoofRear - 0.08f}, {hw, 0.025f, 0.12f},
         AngleAxis(-12.0f, kRight));
}

void CarBody::FrontBumper(MeshBuilder& mb, size_t slot, float depth) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - 0.02f;
  mb.Box(slot, {0.0f, Y(p_.sill) + 0.11f, half + depth * 0.5f - 0.03f}, {hw, 0.085f, depth * 0.5f});
}

void CarBody::RearBumper(MeshBuilder& mb, size_t slot, float depth) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - 0.02f;
  mb.Box(slot, {0.0f, Y(p_.sill) + 0.11f, -half - depth * 0.5f + 0.03f}, {hw, 0.085f, depth * 0.5f});
}

void CarBody::Headlights(MeshBuilder& mb, size_t slot, bool round4) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - p_.noseInset;
  float y = 0.5f * (Y(p_.sill) + 0.25f + TopY(half));
  for (float s : {-1.0f, 1.0f}) {
    if (round4) {
      mb.Box(slot, {s * (hw - 0.17f), y, half + 0.006f}, {0.08f, 0.08f, 0.01f});
      mb.Box(slot, {s * (hw - 0.37f), y, half + 0.006f}, {0.08f, 0.08f, 0.01f});
    } else {
      mb.Box(slot, {s * (hw - 0.26f), y, half + 0.006f}, {0.2f, 0.065f, 0.01f});
    }
  }
}

void CarBody::Grille(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - p_.noseInset;
  float y = 0.5f * (Y(p_.sill) + 0.25f + TopY(half));
  mb.Box(slot, {0.0f, y, half + 0.005f}, {std::max(0.1f, hw - 0.5f), 0.07f, 0.01f});
}

void CarBody::TailLights(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - 0.02f;
  float y = TopY(-half) - 0.16f;
  for (float s : {-1.0f, 1.0f}) mb.Box(slot, {s * (hw - 0.2f), y, -half - 0.03f}, {0.18f, 0.07f, 0.012f});
}

void CarBody::Indicators(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f, hw = p_.width * 0.5f - p_.noseInset;
  float y = Y(p_.sill) + 0.25f;
  for (float s : {-1.0f, 1.0f}) mb.Box(slot, {s * (hw - 0.12f), y, half + 0.006f}, {0.07f, 0.03f, 0.01f});
}

void CarBody::Plates(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f;
  float y = Y(p_.sill) + 0.11f;
  mb.Box(slot, {0.0f, y, half + 0.07f}, {0.26f, 0.055f, 0.006f});
  mb.Box(slot, {0.0f, TopY(-half) - 0.3f, -half - 0.03f}, {0.26f, 0.055f, 0.006f});
}

void CarBody::SideTrim(MeshBuilder& mb, size_t slot) const {
  float zf = p_.length * 0.5f - 0.2f, zb = -p_.length * 0.5f + 0.2f;
  float y = 0.5f * (Y(p_.sill) + TopY(0.0f)) + 0.05f;
  for (float s : {-1.0f, 1.0f})
    mb.Box(slot, {s * (p_.width * 0.5f + 0.016f), y, 0.5f * (zf + zb)}, {0.008f, 0.015f, 0.5f * (zf - zb)});
}

void CarBody::SpareWheel(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f;
  mb.Box(slot, {0.0f, 0.5f * (Y(p_.sill) + TopY(-half)), -half - 0.14f}, {0.3f, 0.3f, 0.11f},
         AngleAxis(45.0f, kForward));
}

MeshPtr CarBody::WheelMesh(float radius, float halfWidth) {
  MeshBuilder mb(2);
  mb.CylinderX(0, {0, 0, 0}, radius, halfWidth, 10);
  mb.CylinderX(1, {0, 0, 0}, radius * 0.55f, halfWidth + 0.008f, 8);
  return mb.Build();
}

}  // namespace gr
