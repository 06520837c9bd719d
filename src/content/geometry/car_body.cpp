/*
 * Builds the meshes of a car's body and wheels from a BodyProfile and the wheel figures of a
 * VehicleTuning. TopY, HalfWidth and BottomY give the body's outline as functions of z, with the
 * nose at +z; Stations picks the z values where that outline bends, and Shell lofts a skin through
 * them. Panels, doors, glass, lamps and trim place themselves by the same functions, so a changed
 * profile moves them together. The building methods append to the caller's MeshBuilder under a
 * given material slot and leave the body unchanged, so none relies on another having run. A copy
 * made by Simpler takes cheaper branches with the same outline, while WheelMesh needs no body at
 * all.
 */
#include "content/geometry/car_body.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace gr {
namespace {
constexpr float kArchMargin = 0.14f;  // arch opening beyond the tyre at the sill, front and back
constexpr float kArchInner = 0.4f;    // flat top of an arch, as a share of the wheel radius each way
constexpr float kPanel = 0.03f;       // thickness of bonnet, boot lid and door skins
constexpr float kWingWidth = 0.27f;   // the jeep's front wings beside its bonnet

// One loft section: x and y of a convex ring at one z.
using Ring = std::vector<Vec3>;

Ring At(float z, std::initializer_list<Vec2> points) {
  Ring r;
  r.reserve(points.size());
  for (const Vec2& p : points) r.push_back({p.x, p.y, z});
  return r;
}
}  // namespace

CarBody::CarBody(const BodyProfile& profile, const VehicleTuning& t) : p_(profile) {
  // The car's origin is on the ground midway between the wheels, at rest.
  groundY_ = 0.0f;
  wheelRadius_ = t.wheelRadius;
  // One radius above a ground height of 0, so the tyre's lowest point just touches the ground.
  // BottomY and ArchFlares measure the arches from this centre.
  wheelY_ = t.wheelRadius;
  axleFront_ = t.wheelbaseHalf;
  axleRear_ = -t.wheelbaseHalf;
}

// Returns a changed copy, so the full body stays usable beside it. The flag is read in Piece,
// RoundLamp, Shell, Door, Beam and SpareWheel; the other parts differ only as far as they are
// built through these.
CarBody CarBody::Simpler() const {
  CarBody b = *this;
  b.simple_ = true;
  return b;
}

// `c` is the centre and `h` the half extents. `outward` must be a unit vector along one axis,
// because the simple branch uses it both to find the visible face and to choose the face's two
// edge directions.
void CarBody::Piece(MeshBuilder& mb, size_t slot, const Vec3& c, const Vec3& h, const Vec3& outward) const {
  if (!simple_) {
    mb.Box(slot, c, h);
    return;
  }
  // The face across the outward axis, and the two axes along it.
  const Vec3 n = glm::abs(outward);
  // The dot product picks the half extent along the outward axis. A plate with h = (0.26, 0.055,
  // 0.006) facing -z gets its quad 6 mm behind `c`, exactly where the full box would have its rear
  // face.
  const Vec3 face = c + outward * glm::dot(n, h);
  // The two edge vectors are the half extents of the remaining axes: y and z for a side face, x
  // and y for a front or rear face, x and z for a top face.
  const Vec3 u = n.x > 0.5f ? Vec3(0, h.y, 0) : Vec3(h.x, 0, 0);
  const Vec3 v = n.z > 0.5f ? Vec3(0, h.y, 0) : Vec3(0, 0, h.z);
  mb.OrientedQuad(slot, face - u - v, face + u - v, face + u + v, face - u + v, outward);
}

void CarBody::RoundLamp(MeshBuilder& mb, size_t slot, const Vec3& c, float radius, int sides,
                        float outward) const {
  if (simple_) {
    // Its face alone: +X turned to +Z (or -Z).
    const Quat facing = AngleAxis(outward > 0.0f ? -90.0f : 90.0f, kWorldUp);
    // The disc lies 12 mm outward of `c`, where the full cylinder has its outer end, so the lamp
    // does not shift between the two versions. A lamp of 12 sides becomes 8, one of 10 becomes 6,
    // and 6 is the floor.
    mb.Disc(slot, c + Vec3(0, 0, 0.012f * outward), facing, radius, std::max(6, sides - 4));
  } else {
    mb.Cylinder(slot, c, AngleAxis(90.0f, kWorldUp), radius, 0.012f, sides);
  }
}

// Height of the body's top at `z`: straight lines through four knots from nose to tail, held level
// beyond both ends. The knots must run in descending z, since the loop takes the first span whose
// rear end is not ahead of `z`.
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
      // t is 0 at the rear knot and 1 at the front one. The test avoids dividing by a vanishing
      // span. Where zBoot equals the tail, the span before it already matches at that z, so the
      // result there comes from bootY, not tailY.
      float t = span > 1e-5f ? (z - k[i + 1].z) / span : 0.0f;
      return Y(k[i + 1].y + (k[i].y - k[i + 1].y) * t);
    }
  }
  return Y(k[3].y);
}

// Half the body's width at `z`, less `inset`. The nose narrows by noseInset over its last 0.35 m,
// and both ends lose up to `corner` over their last `corner` metres. With half = 2.0 and noseInset
// = 0.1, z = 1.825 is halfway along the nose taper and loses 0.05.
float CarBody::HalfWidth(float z, float inset) const {
  const float half = p_.length * 0.5f;
  float hw = p_.width * 0.5f - inset;
  hw -= p_.noseInset * std::clamp((z - (half - 0.35f)) / 0.35f, 0.0f, 1.0f);
  const float c = p_.corner;
  // A body with square corners has corner = 0, which would otherwise be a divisor in the two lines
  // below.
  if (c > 1e-4f) {
    const float front = std::clamp((z - (half - c)) / c, 0.0f, 1.0f);
    const float back = std::clamp(((-half + c) - z) / c, 0.0f, 1.0f);
    hw -= c * std::max(front, back);
  }
  return hw;
}

// Lower edge of the body's side: the sill, raised over each axle into an arch with a flat top and
// sloping flanks. With a wheel radius of 0.3 the top is flat within 0.12 m of the axle and the
// sill resumes at 0.44 m; 0.28 m away t = 0.16 / 0.32 = 0.5, halfway up.
float CarBody::BottomY(float z) const {
  const float outer = wheelRadius_ + kArchMargin, inner = wheelRadius_ * kArchInner;
  const float sill = Y(p_.sill), archTop = wheelY_ + wheelRadius_ + 0.05f;
  float y = sill;
  for (float axle : {axleFront_, axleRear_}) {
    const float d = std::fabs(z - axle);
    if (d >= outer) continue;
    const float t = d <= inner ? 1.0f : (outer - d) / (outer - inner);
    // Taking the higher value keeps both openings clear if the two arches should overlap.
    y = std::max(y, sill + (archTop - sill) * t);
  }
  return y;
}

// The z values, ascending, at which a loft or panel from zBack to zFront needs a section. Surfaces
// run straight between sections, so a bend without a station would be cut off. zBack must not
// exceed zFront: no value would then pass the range test, and out.back() needs at least one.
std::vector<float> CarBody::Stations(float zBack, float zFront, bool arches) const {
  const float half = p_.length * 0.5f;
  const float outer = wheelRadius_ + kArchMargin, inner = wheelRadius_ * kArchInner;
  std::vector<float> z{zBack, zFront};
  for (float axle : {axleFront_, axleRear_})
    for (float d : {-outer, -inner, inner, outer})
      if (arches) z.push_back(axle + d);
  // These are the bends of TopY and HalfWidth: windscreen, boot, start of the nose taper and start
  // of the rounded corners. A new bend in either function needs its z here as well.
  for (float c : {p_.zScreen, p_.zBoot, half - 0.35f, half - p_.corner, -half + p_.corner}) z.push_back(c);
  std::vector<float> out;
  for (float c : z)
    if (c >= zBack && c <= zFront) out.push_back(c);
  std::sort(out.begin(), out.end());
  // Stations closer than 1 mm would give sliver faces, so they are merged. The lower z of such a
  // group is the one kept.
  out.erase(std::unique(out.begin(), out.end(), [](float a, float b) { return b - a < 1e-3f; }), out.end());
  // The merge may have dropped zFront in favour of a station just behind it. Moving that last
  // station forward makes the part end exactly where the caller asked.
  if (out.back() < zFront) out.back() = zFront;
  return out;
}

namespace {
// Chamfers that fit a section `h` high and `w` half wide.
void FitChamfers(float h, float w, float& shoulder, float& rocker) {
  // Half the height for the shoulder and 0.3 of it for the rocker leave at least a fifth of the
  // side upright; 0.4 of the half width keeps the left and right chamfers from meeting. At the 4
  // cm minimum section of Shell the limits are 2 cm and 1.2 cm.
  shoulder = std::min({shoulder, 0.5f * h, 0.4f * w});
  rocker = std::min({rocker, 0.3f * h, 0.4f * w});
  if (shoulder + rocker > 0.8f * h) {
    const float k = 0.8f * h / (shoulder + rocker);
    shoulder *= k;
    rocker *= k;
  }
}
}  // namespace

// Lofts one section per station. `sideInset` narrows the shell to make room beside it, as for the
// wings, and `topDrop` lowers it to make room for a panel laid on top.
void CarBody::Shell(MeshBuilder& mb, size_t slot, float zBack, float zFront, float sideInset,
                    float topDrop) const {
  std::vector<Ring> rings;
  for (float z : Stations(zBack, zFront)) {
    const float yt = TopY(z) - topDrop;
    // An arch can reach up to a low bonnet or boot. Holding the lower edge 4 cm under the top
    // keeps the section from collapsing or turning inside out, and gives FitChamfers a positive
    // height.
    const float yb = std::min(BottomY(z), yt - 0.04f);
    const float w = HalfWidth(z, sideInset);
    float s = p_.shoulder, r = p_.rocker;
    FitChamfers(yt - yb, w, s, r);
    // The simple section has six points, without the rocker chamfers, and the full one has eight.
    // The choice is the same for all rings of a shell, so their corners pair up along the loft.
    if (simple_)
      rings.push_back(At(z, {{-w, yb}, {w, yb}, {w, yt - s}, {w - s, yt}, {-w + s, yt}, {-w, yt - s}}));
    else
      rings.push_back(At(z, {{-w + r, yb},
                             {w - r, yb},
                             {w, yb + r},
                             {w, yt - s},
                             {w - s, yt},
                             {-w + s, yt},
                             {-w, yt - s},
                             {-w, yb + r}}));
  }
  mb.Loft(slot, rings);
}

void CarBody::FrontShell(MeshBuilder& mb, size_t slot) const {
  // The shell's top is lowered by the panel thickness because Bonnet lays its strips there: their
  // lower edge is at TopY - kPanel, which is this shell's top.
  Shell(mb, slot, p_.zScreen, p_.length * 0.5f, p_.wings ? kWingWidth : 0.0f, kPanel);
}

void CarBody::MiddleShell(MeshBuilder& mb, size_t slot) const {
  // With 2 cm taken off, the shell's side lies between the inner face of a door skin (3 cm inside
  // the half width) and its outer face (1.2 cm outside). The skin therefore sinks into the shell
  // and leaves no gap.
  Shell(mb, slot, p_.zBoot, p_.zScreen, 0.02f, 0.0f);
}

void CarBody::RearShell(MeshBuilder& mb, size_t slot) const {
  // Saloons carry a boot lid on top; elsewhere the rear is one piece.
  bool lid = p_.zBoot > -p_.length * 0.5f + 0.3f;
  // The shell is lowered only if more than 30 cm of deck lies behind zBoot. For half = 2.0 a zBoot
  // of -1.5 has a lid and one of -1.9 has not. BootLid does not make this test itself.
  Shell(mb, slot, -p_.length * 0.5f, p_.zBoot, 0.0f, lid ? kPanel : 0.0f);
}

void CarBody::Wings(MeshBuilder& mb, size_t slot) const {
  if (!p_.wings) return;
  const float half = p_.length * 0.5f;
  // Flat-topped wings, lower than the bonnet, from the windscreen to the nose.
  const float top = Y(p_.noseY) - 0.12f;
  for (float side : {-1.0f, 1.0f}) {
    std::vector<Ring> rings;
    // Starting 5 cm behind the windscreen line runs the wing into the middle shell, so no slit
    // opens between them.
    for (float z : Stations(p_.zScreen - 0.05f, half - 0.04f)) {
      const float w = HalfWidth(z);
      // FrontShell's side is at w - kWingWidth on a body with wings. The extra 2 cm sets the
      // wing's inner edge inside that shell, which hides the joint.
      const float xi = w - kWingWidth - 0.02f;
      const float yb = std::min(BottomY(z), top - 0.05f);
      float s = 0.05f, r = 0.0f;
      FitChamfers(top - yb, kWingWidth, s, r);
      Ring ring = At(z, {{xi, yb}, {w, yb}, {w, top - s}, {w - s, top}, {xi, top}});
      // The section is laid out for the right side and mirrored for the left. Mirroring also
      // reverses the order in which the points run round the section, so Loft receives both
      // senses.
      for (Vec3& v : ring) v.x *= side;
      rings.push_back(ring);
    }
    mb.Loft(slot, rings);
  }
}

void CarBody::ArchFlares(MeshBuilder& mb, size_t slot) const {
  if (p_.archFlare <= 0.0f) return;
  // The flare's foot is 2 cm further from the axle than the opening cut by BottomY. The flat top
  // and the heights repeat that function's figures and have to change together with them.
  const float outer = wheelRadius_ + kArchMargin + 0.02f, inner = wheelRadius_ * kArchInner;
  const float sill = Y(p_.sill), archTop = wheelY_ + wheelRadius_ + 0.05f;
  const float band = 0.08f;
  for (float axle : {axleFront_, axleRear_}) {
    // The arch's edge as seen from the side, and the same pushed away from the wheel's centre.
    const Vec2 centre{axle, wheelY_};
    // Points here are (z, y) pairs. The four run from the rear foot over the flat top to the front
    // foot and give three segments, each made into one solid per side.
    const Vec2 edge[4] = {
        {axle - outer, sill}, {axle - inner, archTop}, {axle + inner, archTop}, {axle + outer, sill}};
    Vec2 out[4];
    for (int i = 0; i < 4; ++i) out[i] = edge[i] + glm::normalize(edge[i] - centre) * band;
    for (float side : {-1.0f, 1.0f}) {
      for (int i = 0; i < 3; ++i) {
        // Turns a (z, y) point into a place on the body's side, `dx` metres outward. Using
        // HalfWidth at that z lets the flare follow the body where it narrows.
        auto corner = [&](const Vec2& p, float dx) { return Vec3{side * (HalfWidth(p.x) + dx), p.y, p.x}; };
        // The inner faces are sunk 2 cm into the body to hide the joint. Outward the flare stands
        // out in full at the arch's edge and 0.6 of that along its outer rim, so it slopes back
        // towards the body.
        const float in = -0.02f, off = p_.archFlare;
        mb.Hexahedron(slot, {corner(edge[i], in), corner(edge[i], off), corner(edge[i + 1], off),
                             corner(edge[i + 1], in), corner(out[i], in), corner(out[i], off * 0.6f),
                             corner(out[i + 1], off * 0.6f), corner(out[i + 1], in)});
      }
    }
  }
}

namespace {
// Panels laid on the flat top of the body between two z stations, as strips across it: each strip
// a thin slab over the stations, of which only what can be seen is made. Its top, its two ends,
// and the outer sides of the outermost strips; not the faces where strips or stations meet, nor
// the underside, which lies on the shell's top.
void TopStrips(const CarBody& body, MeshBuilder& mb, const std::vector<size_t>& slots,
               const std::vector<float>& stations, float shoulder, float inset) {
  // One strip per entry in `slots`, of equal width, the first at the left (-x). Three strips on a
  // half width of 0.6 meet at -0.2 and 0.2. Repeating a slot gives several strips the same
  // material, and an empty list draws nothing.
  const size_t n = slots.size();
  for (size_t k = 0; k + 1 < stations.size(); ++k) {
    const float za = stations[k], zb = stations[k + 1];
    const float ta = body.TopY(za), tb = body.TopY(zb);
    // The widths at the two stations are taken separately, so strips narrow with the body and
    // neighbours still share their edges.
    const float wa = body.HalfWidth(za, inset) - shoulder, wb = body.HalfWidth(zb, inset) - shoulder;
    // The lower edges meet the top of a shell lowered by kPanel. The upper ones stand 4 mm above
    // TopY, clear of the surfaces that end at that height.
    const float la = ta - kPanel, lb = tb - kPanel, ua = ta + 0.004f, ub = tb + 0.004f;
    for (size_t i = 0; i < n; ++i) {
      const float f0 = static_cast<float>(i) / static_cast<float>(n);
      const float f1 = static_cast<float>(i + 1) / static_cast<float>(n);
      const float a0 = -wa + 2.0f * wa * f0, a1 = -wa + 2.0f * wa * f1;
      const float b0 = -wb + 2.0f * wb * f0, b1 = -wb + 2.0f * wb * f1;
      const size_t slot = slots[i];
      mb.OrientedQuad(slot, {a0, ua, za}, {a1, ua, za}, {b1, ub, zb}, {b0, ub, zb}, kWorldUp);
      if (k == 0) mb.OrientedQuad(slot, {a0, la, za}, {a1, la, za}, {a1, ua, za}, {a0, ua, za}, -kForward);
      if (k + 2 == stations.size())
        mb.OrientedQuad(slot, {b0, lb, zb}, {b1, lb, zb}, {b1, ub, zb}, {b0, ub, zb}, kForward);
      if (i == 0) mb.OrientedQuad(slot, {a0, la, za}, {b0, lb, zb}, {b0, ub, zb}, {a0, ua, za}, -kRight);
      if (i + 1 == n) mb.OrientedQuad(slot, {a1, la, za}, {b1, lb, zb}, {b1, ub, zb}, {a1, ua, za}, kRight);
    }
  }
}
}  // namespace

void CarBody::Bonnet(MeshBuilder& mb, const std::vector<size_t>& slots) const {
  const float inset = p_.wings ? kWingWidth : 0.0f;
  // The top and the width bend only where the stations without the arches are: the panels need
  // no more.
  TopStrips(*this, mb, slots, Stations(p_.zScreen, p_.length * 0.5f - 0.03f, false), p_.shoulder * 0.8f,
            inset);
}

void CarBody::BootLid(MeshBuilder& mb, const std::vector<size_t>& slots) const {
  // The shell's flat top ends a full shoulder in from the side. With 0.8 of it the panel reaches a
  // little over the chamfer: 2 cm for a shoulder of 0.1. Bonnet does the same.
  TopStrips(*this, mb, slots, Stations(-p_.length * 0.5f + 0.03f, p_.zBoot, false), p_.shoulder * 0.8f, 0.0f);
}

// `which` is 0 for the front door and 1 for the rear one. On a four-door body the front door ends
// 1 cm ahead of zDoorSplit and the rear one starts 1 cm behind it, which leaves a visible 2 cm
// gap.
float CarBody::DoorFront(int which) const {
  if (which == 0) return p_.zScreen - 0.03f;
  return p_.zDoorSplit - 0.01f;
}

float CarBody::DoorRear(int which) const {
  // A door skin reaches down almost to the sill and would hang across the rear wheel opening. This
  // limit is 3 cm ahead of the arch: with the axle at -1.2 and a radius of 0.3 it is -0.73. As +z
  // is forward, std::max picks the limit further ahead.
  const float clearArch = axleRear_ + wheelRadius_ + kArchMargin + 0.03f;
  if (p_.fourDoors && which == 0) return p_.zDoorSplit + 0.01f;
  if (!p_.fourDoors) return std::max(p_.zDoorSplit, clearArch);
  return std::max(p_.zBoot + 0.05f, clearArch);
}

// `side` is +1 for the right and -1 for the left, and multiplies x directly. The bottom edge
// clears the rocker chamfer and the top edge stays under the shoulder, following TopY at both
// ends, so the skin covers just the upright part of the side.
void CarBody::Door(MeshBuilder& mb, size_t slot, int side, int which) const {
  float zf = DoorFront(which), zb = DoorRear(which);
  float s = static_cast<float>(side);
  float xi = s * (p_.width * 0.5f - 0.03f), xo = s * (p_.width * 0.5f + 0.012f);
  float yb = Y(p_.sill) + p_.rocker + 0.03f;
  float tf = TopY(zf) - p_.shoulder - 0.012f, tb = TopY(zb) - p_.shoulder - 0.012f;
  if (simple_) {
    // The skin's outer face: its edges stand 4 cm off the shell.
    mb.OrientedQuad(slot, {xo, yb, zb}, {xo, yb, zf}, {xo, tf, zf}, {xo, tb, zb}, s * kRight);
    return;
  }
  mb.Hexahedron(slot, {Vec3{xi, yb, zb}, Vec3{xo, yb, zb}, Vec3{xo, yb, zf}, Vec3{xi, yb, zf},
                       Vec3{xi, tb, zb}, Vec3{xo, tb, zb}, Vec3{xo, tf, zf}, Vec3{xi, tf, zf}});
}

void CarBody::DoorHandle(MeshBuilder& mb, size_t slot, int side, int which) const {
  float z = DoorRear(which) + 0.12f;
  float s = static_cast<float>(side);
  Piece(mb, slot, {s * (p_.width * 0.5f + 0.02f), TopY(z) - p_.shoulder - 0.07f, z}, {0.012f, 0.018f, 0.07f},
        s * kRight);
}

void CarBody::TailPanel(MeshBuilder& mb, size_t slot) const {
  float z = -p_.length * 0.5f;
  float hw = HalfWidth(z) - 0.04f;
  // Centre and half height work out to a panel from 13 cm above the sill to 1 cm below the tail's
  // top. In depth it runs from 2 mm inside the tail to 26 mm behind it, so it is joined to the
  // shell.
  mb.Box(slot, {0.0f, 0.5f * (Y(p_.sill) + 0.12f + TopY(z)), z - 0.012f},
         {hw, 0.5f * (TopY(z) - Y(p_.sill) - 0.14f), 0.014f});
}

void CarBody::Glass(MeshBuilder& mb, size_t slot) const {
  if (p_.openTop) {
    // The windscreen alone: a flat pane leaning back a little inside its frame.
    const float hw = HalfWidth(p_.zScreen) - 0.12f;
    const float y0 = TopY(p_.zScreen) + 0.03f, y1 = Y(p_.roofY) - 0.34f;
    const float z0 = p_.zScreen - 0.03f, z1 = z0 - 0.12f;
    mb.Hexahedron(slot,
                  {Vec3{-hw, y0, z0 - 0.01f}, Vec3{hw, y0, z0 - 0.01f}, Vec3{hw, y0, z0}, Vec3{-hw, y0, z0},
                   Vec3{-hw, y1, z1 - 0.01f}, Vec3{hw, y1, z1 - 0.01f}, Vec3{hw, y1, z1}, Vec3{-hw, y1, z1}});
    return;
  }
  float zf = p_.zScreen - 0.02f, zb = p_.zBoot + 0.02f;
  float bf = HalfWidth(zf) - p_.shoulder - 0.01f, bb = HalfWidth(zb) - p_.shoulder - 0.01f;
  float tw = p_.width * 0.5f - p_.roofInset;
  // The glass of a closed car is one solid tapering from the body's top to the roof. It ends 4 cm
  // below roofY while the roof slab's underside is at 6.5 cm, so the upper edge is buried in the
  // slab.
  float yf = TopY(zf), yb = TopY(zb), yt = Y(p_.roofY) - 0.04f;
  mb.Hexahedron(slot, {Vec3{-bb, yb, zb}, Vec3{bb, yb, zb}, Vec3{bf, yf, zf}, Vec3{-bf, yf, zf},
                       Vec3{-tw, yt, p_.zRoofRear}, Vec3{tw, yt, p_.zRoofRear}, Vec3{tw, yt, p_.zRoofFront},
                       Vec3{-tw, yt, p_.zRoofFront}});
}

void CarBody::Roof(MeshBuilder& mb, size_t slot) const {
  if (p_.openTop) {
    // The folded top's hoops over the tub, joined by rails: the open frame of the jeep.
    const float x = p_.width * 0.5f - 0.06f, bend = 0.14f, t = 0.045f;
    const float top = Y(p_.roofY) - 0.03f;
    const float zs[3] = {p_.zRoofFront, 0.5f * (p_.zRoofFront + p_.zRoofRear), p_.zRoofRear};
    for (float z : zs) {
      const float base = TopY(z);
      for (float s : {-1.0f, 1.0f}) {
        // The posts start 5 cm inside the body so that their feet do not show. The next beam cuts
        // the corner at 45 degrees, moving `bend` inward and `bend` up.
        Beam(mb, slot, {s * x, base - 0.05f, z}, {s * x, top - bend, z}, t);
        Beam(mb, slot, {s * x, top - bend, z}, {s * (x - bend), top, z}, t);
      }
      Beam(mb, slot, {-(x - bend), top, z}, {x - bend, top, z}, t);
    }
    for (float s : {-1.0f, 1.0f})
      Beam(mb, slot, {s * (x - bend), top, zs[0]}, {s * (x - bend), top, zs[2]}, t);
    return;
  }
  // A slab with bevelled edges, a little wider than the glass below it.
  float hw = p_.width * 0.5f - p_.roofInset + 0.03f;
  float y0 = Y(p_.roofY) - 0.065f, y1 = Y(p_.roofY);
  float zf = p_.zRoofFront + 0.03f, zb = p_.zRoofRear - 0.03f, b = 0.035f;
  mb.Hexahedron(slot, {Vec3{-hw, y0, zb}, Vec3{hw, y0, zb}, Vec3{hw, y0, zf}, Vec3{-hw, y0, zf},
                       Vec3{-hw + b, y1, zb + b}, Vec3{hw - b, y1, zb + b}, Vec3{hw - b, y1, zf - b},
                       Vec3{-hw + b, y1, zf - b}});
}

// A bar of square section, `t` thick, from `a` to `b`. The simple version keeps the four long
// sides and leaves the ends open, so the ends should sit in or against other parts.
void CarBody::Beam(MeshBuilder& mb, size_t slot, const Vec3& a, const Vec3& b, float t) const {
  Vec3 d = b - a;
  float len = glm::length(d);
  // Coinciding ends have no direction, and the division below would yield no usable vector.
  if (len < 1e-4f) return;
  // A rotation needs an up direction that is not parallel to the beam. Steep beams, such as the
  // upright roof posts, use kForward instead.
  Quat r = LookRotation(d / len, std::fabs(d.y / len) > 0.95f ? kForward : kWorldUp);
  if (!simple_) {
    mb.Box(slot, 0.5f * (a + b), {t * 0.5f, t * 0.5f, len * 0.5f}, r);
    return;
  }
  const Vec3 x = r * Vec3(t * 0.5f, 0, 0), y = r * Vec3(0, t * 0.5f, 0);
  for (const auto& [out, side] : {std::pair{x, y}, std::pair{-x, y}, std::pair{y, x}, std::pair{-y, x}})
    mb.OrientedQuad(slot, a + out - side, a + out + side, b + out + side, b + out - side, out);
}

void CarBody::Pillars(MeshBuilder& mb, size_t slot) const {
  if (p_.openTop) {
    // The windscreen's frame: two posts, a top rail and a bottom rail round the pane.
    const float hw = HalfWidth(p_.zScreen) - 0.09f;
    // The frame must keep fitting the pane made in Glass: it is 3 cm wider on each side and its
    // top is 3 cm higher. Move the figures in both methods together.
    const float y0 = TopY(p_.zScreen) + 0.01f, y1 = Y(p_.roofY) - 0.31f;
    const float z0 = p_.zScreen - 0.035f, z1 = z0 - 0.13f;
    for (float s : {-1.0f, 1.0f}) Beam(mb, slot, {s * hw, y0, z0}, {s * hw, y1, z1}, 0.06f);
    Beam(mb, slot, {-hw, y1, z1}, {hw, y1, z1}, 0.06f);
    Beam(mb, slot, {-hw, y0 + 0.02f, z0}, {hw, y0 + 0.02f, z0}, 0.05f);
    return;
  }
  float tw = p_.width * 0.5f - p_.roofInset + 0.01f;
  float yt = Y(p_.roofY) - 0.04f;
  for (float s : {-1.0f, 1.0f}) {
    // A pillar's foot is at the inner edge of the shoulder, on the body's flat top, at whatever z
    // is asked for.
    auto base = [&](float z) { return Vec3{s * (HalfWidth(z) - p_.shoulder), TopY(z), z}; };
    Beam(mb, slot, base(p_.zScreen), {s * tw, yt, p_.zRoofFront}, 0.08f);
    Beam(mb, slot, base(p_.zBoot), {s * tw, yt, p_.zRoofRear}, 0.14f);
    // The B pillar stands behind the front door.
    float zb = p_.fourDoors ? p_.zDoorSplit : DoorRear(0);
    // A split outside the roof's length has no roof above it for the pillar to carry, so the
    // pillar is left out.
    if (zb < p_.zRoofFront && zb > p_.zRoofRear) Beam(mb, slot, base(zb), {s * tw, yt, zb}, 0.09f);
  }
}

void CarBody::Spoiler(MeshBuilder& mb, size_t slot) const {
  float hw = p_.width * 0.5f - p_.roofInset - 0.02f;
  mb.Box(slot, {0.0f, Y(p_.roofY) + 0.01f, p_.zRoofRear - 0.08f}, {hw, 0.025f, 0.12f},
         AngleAxis(-12.0f, kRight));
}

void CarBody::Mirrors(MeshBuilder& mb, size_t slot) const {
  const float z = p_.zScreen - 0.1f;
  for (float s : {-1.0f, 1.0f}) {
    const float x = HalfWidth(z) + 0.02f;
    // The arm too: without it the mirror stands off the door by a gap a few pixels wide.
    mb.Box(slot, {s * (x + 0.03f), TopY(z) + 0.02f, z}, {0.03f, 0.015f, 0.02f});
    // The housing's underside (0.08 - 0.045) and the arm's top (0.02 + 0.015) are both 3.5 cm
    // above TopY. Raising one without the other would part them.
    mb.Box(slot, {s * (x + 0.08f), TopY(z) + 0.08f, z - 0.02f}, {0.05f, 0.045f, 0.025f});
  }
}

void CarBody::Interior(MeshBuilder& mb, size_t slot) const {
  if (!p_.openTop) return;
  // The floor of the tub, level with the tops of its sides, and the seats standing out of it.
  const float zf = p_.zScreen - 0.04f, zb = p_.zBoot - 0.05f;
  const float yf = TopY(zf), yb = TopY(zb);
  const float w = p_.width * 0.5f - p_.shoulder - 0.06f;
  mb.Hexahedron(slot, {Vec3{-w, yb - 0.02f, zb}, Vec3{w, yb - 0.02f, zb}, Vec3{w, yf - 0.02f, zf},
                       Vec3{-w, yf - 0.02f, zf}, Vec3{-w, yb + 0.004f, zb}, Vec3{w, yb + 0.004f, zb},
                       Vec3{w, yf + 0.004f, zf}, Vec3{-w, yf + 0.004f, zf}});
  // `z` is the middle of the cushion. The backrest stands behind it, its top tilted away by 10
  // degrees about the car's right axis. Two calls make the front seats and a wide one the rear
  // bench.
  auto seat = [&](float x, float z, float halfWidth) {
    const float y = TopY(z);
    mb.Box(slot, {x, y + 0.06f, z}, {halfWidth, 0.06f, 0.24f});
    mb.Box(slot, {x, y + 0.3f, z - 0.26f}, {halfWidth, 0.26f, 0.06f}, AngleAxis(-10.0f, kRight));
  };
  const float zFront = p_.zScreen - 0.75f;
  seat(-0.38f, zFront, 0.22f);
  seat(0.38f, zFront, 0.22f);
  seat(0.0f, zFront - 0.95f, 0.62f);
  // The steering wheel in front of the left seat.
  const Quat facing = AngleAxis(-30.0f, kRight) * AngleAxis(90.0f, kWorldUp);
  mb.Cylinder(slot, {-0.38f, TopY(zFront) + 0.34f, p_.zScreen - 0.32f}, facing, 0.17f, 0.015f, 8);
}

// --- details

void CarBody::FrontBumper(MeshBuilder& mb, size_t slot, float depth) const {
  const float half = p_.length * 0.5f;
  const float zFace = half + depth - 0.03f;
  // At the very nose HalfWidth has lost the whole corner; giving back 0.7 of it makes the bar
  // overlap the rounded corners. With corner = 0.1 the bar ends 7 cm beyond the flat nose face on
  // each side.
  const float face = HalfWidth(half) + p_.corner * 0.7f;
  switch (p_.bumpers) {
    case BumperStyle::Chrome: {
      const float y = Y(p_.sill) + 0.13f;
      mb.Box(slot, {0.0f, y, zFace - 0.025f}, {face, 0.035f, 0.025f});
      for (float s : {-1.0f, 1.0f}) {
        // Wrapped round the corners, with rubber-faced overriders.
        const float x = HalfWidth(half - 0.14f) + 0.015f;
        mb.Box(slot, {s * x, y, half - 0.12f}, {0.015f, 0.035f, 0.13f});
        Piece(mb, slot, {s * 0.42f, y - 0.01f, zFace + 0.01f}, {0.035f, 0.065f, 0.02f}, kForward);
      }
      break;
    }
    case BumperStyle::Plastic: {
      const float y = Y(p_.sill) + 0.11f;
      mb.Box(slot, {0.0f, y, zFace - depth * 0.5f}, {face, 0.09f, depth * 0.5f});
      for (float s : {-1.0f, 1.0f}) {
        const float x = HalfWidth(half - 0.2f) + 0.012f;
        mb.Box(slot, {s * x, y, half - 0.2f}, {0.02f, 0.09f, 0.18f});
      }
      break;
    }
    case BumperStyle::Steel: {
      const float y = Y(p_.sill) + 0.04f;
      mb.Box(slot, {0.0f, y, zFace - 0.05f}, {p_.width * 0.5f + 0.02f, 0.06f, 0.05f});
      for (float s : {-1.0f, 1.0f}) mb.Box(slot, {s * 0.55f, y, half + 0.02f}, {0.04f, 0.04f, depth * 0.5f});
      break;
    }
  }
}

void CarBody::RearBumper(MeshBuilder& mb, size_t slot, float depth) const {
  const float half = p_.length * 0.5f;
  const float zFace = -half - depth + 0.03f;
  const float face = HalfWidth(-half) + p_.corner * 0.7f;
  switch (p_.bumpers) {
    case BumperStyle::Chrome: {
      const float y = Y(p_.sill) + 0.13f;
      mb.Box(slot, {0.0f, y, zFace + 0.025f}, {face, 0.035f, 0.025f});
      for (float s : {-1.0f, 1.0f}) {
        const float x = HalfWidth(-half + 0.14f) + 0.015f;
        mb.Box(slot, {s * x, y, -half + 0.12f}, {0.015f, 0.035f, 0.13f});
        Piece(mb, slot, {s * 0.42f, y - 0.01f, zFace - 0.01f}, {0.035f, 0.065f, 0.02f}, -kForward);
      }
      break;
    }
    case BumperStyle::Plastic: {
      const float y = Y(p_.sill) + 0.11f;
      mb.Box(slot, {0.0f, y, zFace + depth * 0.5f}, {face, 0.09f, depth * 0.5f});
      for (float s : {-1.0f, 1.0f}) {
        const float x = HalfWidth(-half + 0.2f) + 0.012f;
        mb.Box(slot, {s * x, y, -half + 0.2f}, {0.02f, 0.09f, 0.18f});
      }
      break;
    }
    case BumperStyle::Steel: {
      const float y = Y(p_.sill) + 0.04f;
      // Two separate blocks, from 0.42 to 0.82 m off the centre line, leave the middle of the tail
      // open.
      for (float s : {-1.0f, 1.0f}) mb.Box(slot, {s * 0.62f, y, zFace + 0.05f}, {0.2f, 0.06f, 0.05f});
      break;
    }
  }
}

float CarBody::LampY() const {
  const float half = p_.length * 0.5f;
  // Midway between 25 cm above the sill and the nose's top. Headlights and Grille both use it,
  // which keeps lamps and grille in line on any profile.
  return 0.5f * (Y(p_.sill) + 0.25f + TopY(half));
}

void CarBody::Headlights(MeshBuilder& mb, size_t slot) const {
  const float half = p_.length * 0.5f;
  // On a body with wings the lamps belong to the narrow nose between them, so the wing width is
  // taken off. Grille does the same.
  const float cw = HalfWidth(half, p_.wings ? kWingWidth : 0.0f);
  const float y = LampY(), z = half + 0.006f;
  for (float s : {-1.0f, 1.0f}) {
    switch (p_.headlamps) {
      case LampStyle::TwinSquare:
        Piece(mb, slot, {s * (cw - 0.12f), y, z}, {0.075f, 0.075f, 0.01f}, kForward);
        Piece(mb, slot, {s * (cw - 0.3f), y, z}, {0.075f, 0.075f, 0.01f}, kForward);
        break;
      case LampStyle::WideStrip:
        Piece(mb, slot, {s * (cw - 0.24f), y, z}, {0.2f, 0.055f, 0.01f}, kForward);
        break;
      case LampStyle::Round: {
        const float r = p_.wings ? 0.1f : 0.09f;
        RoundLamp(mb, slot, {s * (cw - r - 0.08f), y, z}, r, 12, 1.0f);
        break;
      }
    }
  }
}

void CarBody::Grille(MeshBuilder& mb, size_t slot) const {
  const float half = p_.length * 0.5f;
  const float cw = HalfWidth(half, p_.wings ? kWingWidth : 0.0f);
  const float y = LampY(), z = half + 0.004f;
  if (p_.wings) {
    // Upright slots between the lamps.
    for (int i = -3; i <= 3; ++i)
      Piece(mb, slot, {0.075f * static_cast<float>(i), y - 0.02f, z}, {0.016f, 0.11f, 0.01f}, kForward);
    return;
  }
  switch (p_.headlamps) {
    case LampStyle::TwinSquare:
      // A chrome face round the lamps, with a tall grille between them.
      Piece(mb, slot, {0.0f, y, z - 0.002f}, {cw - 0.02f, 0.095f, 0.01f}, kForward);
      // The three layers have distinct depths so that they do not flicker through each other: the
      // chrome face ends 12 mm ahead of the nose, the lamps 16 mm and this grille 20 mm. Its half
      // width also stops 4.5 cm short of the inner lamps.
      Piece(mb, slot, {0.0f, y, z + 0.006f}, {cw - 0.42f, 0.085f, 0.01f}, kForward);
      break;
    case LampStyle::WideStrip:
      // The lamps' inner edge is at cw - 0.44, so 0.46 leaves a 2 cm gap. The minimum keeps a
      // narrow nose from giving a zero or negative width.
      Piece(mb, slot, {0.0f, y + 0.01f, z}, {std::max(0.08f, cw - 0.46f), 0.028f, 0.01f}, kForward);
      Piece(mb, slot, {0.0f, Y(p_.sill) + 0.09f, half + 0.14f}, {0.3f, 0.025f, 0.01f}, kForward);
      break;
    case LampStyle::Round:
      Piece(mb, slot, {0.0f, y, z}, {std::max(0.1f, cw - 0.3f), 0.07f, 0.01f}, kForward);
      break;
  }
}

void CarBody::TailLights(MeshBuilder& mb, size_t slot) const {
  const float half = p_.length * 0.5f;
  const float tw = HalfWidth(-half);
  const float z = -half - 0.006f;
  for (float s : {-1.0f, 1.0f}) {
    switch (p_.tailLamps) {
      case LampStyle::TwinSquare:
        Piece(mb, slot, {s * (tw - 0.19f), TopY(-half) - 0.17f, z}, {0.17f, 0.1f, 0.012f}, -kForward);
        break;
      case LampStyle::WideStrip:
        Piece(mb, slot, {s * (tw - 0.26f), TopY(-half) - 0.13f, z}, {0.24f, 0.055f, 0.012f}, -kForward);
        break;
      case LampStyle::Round:
        RoundLamp(mb, slot, {s * (tw - 0.12f), Y(p_.sill) + 0.3f, z - 0.006f}, 0.055f, 10, -1.0f);
        break;
    }
  }
}

void CarBody::Indicators(MeshBuilder& mb, size_t slot) const {
  const float half = p_.length * 0.5f;
  const float cw = HalfWidth(half);
  const float y = Y(p_.sill) + 0.23f;
  for (float s : {-1.0f, 1.0f})
    Piece(mb, slot, {s * (cw - 0.12f), y, half + 0.006f}, {0.07f, 0.03f, 0.01f}, kForward);
}

void CarBody::Plates(MeshBuilder& mb, size_t slot) const {
  const float half = p_.length * 0.5f;
  const Vec3 plate{0.26f, 0.055f, 0.006f};
  // These distances are fixed and do not follow the `depth` passed to FrontBumper. With plastic
  // bumpers the plate's face is at half + 0.146 and the bumper's at half + depth - 0.03, so a
  // depth above 0.176 would bury the plate.
  switch (p_.bumpers) {
    case BumperStyle::Chrome:
      Piece(mb, slot, {0.0f, Y(p_.sill) + 0.04f, half + 0.06f}, plate, kForward);
      break;
    case BumperStyle::Plastic:
      Piece(mb, slot, {0.0f, Y(p_.sill) + 0.11f, half + 0.14f}, plate, kForward);
      break;
    case BumperStyle::Steel:
      Piece(mb, slot, {0.0f, Y(p_.sill) + 0.04f, half + 0.2f}, plate, kForward);
      break;
  }
  // The jeep's spare wheel takes the middle of its tail.
  const float x = p_.openTop ? -0.5f : 0.0f;
  const float y = p_.openTop ? Y(p_.sill) + 0.2f : TopY(-half) - 0.32f;
  Piece(mb, slot, {x, y, -half - 0.03f}, p_.openTop ? Vec3{0.17f, 0.06f, 0.006f} : plate, -kForward);
}

void CarBody::SideTrim(MeshBuilder& mb, size_t slot) const {
  float zf = p_.length * 0.5f - 0.2f, zb = -p_.length * 0.5f + 0.2f;
  // The height is taken once, at the car's middle, so the strip stays level even where the body's
  // top slopes. Sideways it starts 4 mm inside a door's outer face and stands 12 mm proud of it.
  float y = TopY(0.0f) - p_.shoulder - 0.1f;
  for (float s : {-1.0f, 1.0f})
    Piece(mb, slot, {s * (p_.width * 0.5f + 0.016f), y, 0.5f * (zf + zb)}, {0.008f, 0.015f, 0.5f * (zf - zb)},
          s * kRight);
}

void CarBody::SpareWheel(MeshBuilder& mb, size_t slot) const {
  float half = p_.length * 0.5f;
  const Vec3 c{0.0f, 0.5f * (Y(p_.sill) + TopY(-half)) + 0.05f, -half - 0.14f};
  const Quat along = AngleAxis(90.0f, kWorldUp);
  mb.Cylinder(slot, c, along, wheelRadius_ * 0.95f, 0.11f, simple_ ? 10 : 14);
  mb.Cylinder(slot, c - Vec3(0, 0, 0.03f), along, wheelRadius_ * 0.45f, 0.11f, simple_ ? 8 : 10);
  // The tyre's near side is 3 cm behind the tail. This bracket reaches from 1 cm inside the body
  // to 5 cm behind it and so bridges the gap.
  mb.Box(slot, {0.0f, c.y, -half - 0.02f}, {0.08f, 0.08f, 0.03f});
}

namespace {

// A wheel in `mb`; `simple` is the one a car at a middle distance shows, where a wheel is a few
// dozen pixels across: fewer sides, and its marks plates. Only the face towards `outward` (+1: +X,
// the car's right) has a rim, a hub and marks: the other faces the car, where nobody sees it.
void BuildWheel(MeshBuilder& mb, float radius, float halfWidth, RimStyle style, bool simple, float outward) {
  // Slot 0 holds the tyre and the marks, slot 1 the rim and the hub. The wheel is centred on the
  // origin with its axle along x.
  mb.CylinderX(0, {0, 0, 0}, radius, halfWidth, simple ? 10 : 14);
  const float s = outward > 0.0f ? 1.0f : -1.0f;
  const float face = halfWidth + 0.004f;
  // The rim: its face, 4 mm proud of the tyre's (its band would lie inside the tyre).
  const int rimSides = simple ? 8 : 12;
  // The rim is a fan of triangles from its first corner: 12 sides give 10 triangles, 8 give 6.
  for (int i = 1; i + 1 < rimSides; ++i) {
    const auto at = [&](int k) {
      const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(rimSides);
      return Vec3{s * face, std::cos(a) * radius * 0.64f, std::sin(a) * radius * 0.64f};
    };
    mb.OrientedTriangle(1, at(0), at(i), at(i + 1), s * kRight);
  }
  // Marks on the rim's face, so the wheel is seen to turn: raised blocks, or plates where they are
  // a few millimetres thin (their edges would be less than a pixel).
  auto onFace = [&](size_t slot, float radial, float angle, const Vec3& half) {
    const Quat turn = AngleAxis(angle, kRight);
    // The mark is sunk 1 mm into the rim's face so that no gap shows under it. `radial` is its
    // distance from the axle before it is turned by `angle` degrees.
    const Vec3 centre = Vec3{s * (face + half.x - 0.001f), 0, 0} + turn * Vec3{0, radial, 0};
    // Hubcap marks have a half thickness of 12 mm and become blocks on the full wheel. The 3 mm
    // ones of the other two styles are plates in both versions.
    if (half.x > 0.005f && !simple) {
      mb.Box(slot, centre, half, turn);
      return;
    }
    const Vec3 out = centre + Vec3{s * half.x, 0, 0}, u = turn * Vec3{0, half.y, 0},
               v = turn * Vec3{0, 0, half.z};
    mb.OrientedQuad(slot, out - u - v, out + u - v, out + u + v, out - u + v, s * kRight);
  };
  // The hub: a short cylinder standing out of the rim, closed on the outer side.
  const auto hub = [&](float hubRadius, float standOut, int sides) {
    mb.Cylinder(1, {0, 0, 0}, Quat(1, 0, 0, 0), hubRadius, halfWidth + standOut, sides,
                s > 0.0f ? MeshBuilder::Ends::Top : MeshBuilder::Ends::Bottom);
  };
  const int hubSides = simple ? 6 : 8;
  switch (style) {
    case RimStyle::Hubcap:
      // This hub covers half the wheel's radius, marks included. The marks end 27 mm beyond the
      // tyre's side against the hub's 14 mm, so they still show; a hub standing out further than
      // that would swallow them.
      hub(radius * 0.5f, 0.014f, simple ? 8 : 10);
      for (int i = 0; i < 5; ++i)
        onFace(0, radius * 0.34f, 72.0f * static_cast<float>(i), {0.012f, radius * 0.05f, radius * 0.09f});
      break;
    case RimStyle::Alloy:
      hub(radius * 0.16f, 0.02f, hubSides);
      for (int i = 0; i < 4; ++i)
        onFace(0, radius * 0.4f, 45.0f + 90.0f * static_cast<float>(i),
               {0.003f, radius * 0.14f, radius * 0.12f});
      break;
    case RimStyle::Steel:
      hub(radius * 0.22f, 0.018f, hubSides);
      for (int i = 0; i < 6; ++i)
        onFace(0, radius * 0.44f, 60.0f * static_cast<float>(i), {0.003f, radius * 0.055f, radius * 0.055f});
      break;
  }
}

}  // namespace

MeshPtr CarBody::WheelMesh(float radius, float halfWidth, RimStyle style, float outward) {
  MeshBuilder simple(2), full(2);
  BuildWheel(simple, radius, halfWidth, style, true, outward);
  BuildWheel(full, radius, halfWidth, style, false, outward);
  // The simple wheel is built first and handed to the full one as its less detailed version. Both
  // builders have the same two slots, so one set of materials serves either.
  return full.Build(simple.Build());
}

}  // namespace gr
