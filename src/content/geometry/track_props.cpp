/*
 * Builds the scenery props from a few boxes and cones each, and supplies the materials and
 * repeatable random numbers that go with them. A kind's name leads through Info to its row in
 * Kinds, which holds the builder function, the number of variants and the placing data. PropShape
 * runs that function once per kind and variant and keeps the result. Shapes and PropMaterials
 * share the kProp slot numbers, so one list of materials fits every prop. Props stand about y = 0,
 * and those that face the road do so with +Z.
 */
#include "content/geometry/track_props.hpp"

#include <map>
#include <stdexcept>

namespace gr {
namespace {

MaterialPtr Mat(const char* name, Color c, float gloss = 0.15f, const char* texture = "",
                bool emissive = false) {
  auto m = MakeMaterial(name, c, texture);
  m->gloss = gloss;
  m->emissive = emissive;
  return m;
}

using Builder = void (*)(MeshBuilder&, uint32_t variant);

// The variant stretches heights and leaves widths alone, giving 5.2 or 6.76 in all. The crown is a
// flare and a cone meeting at 3.0 h with the same radius, 2.1, and the same sides, so neither
// needs an end there. The trunk's open top is hidden inside the crown.
void Tree(MeshBuilder& mb, uint32_t v) {
  float h = v == 0 ? 1.0f : 1.3f;
  mb.CylinderY(kPropTrunk, {0, 0, 0}, 0.22f, 0.15f, 2.2f * h, 4, MeshBuilder::Ends::Open);
  mb.CylinderY(kPropLeaves, {0, 1.7f * h, 0}, 0.4f, 2.1f, 1.3f * h, 6, MeshBuilder::Ends::Open);
  mb.CylinderY(kPropLeaves, {0, 3.0f * h, 0}, 2.1f, 0.0f, 2.2f * h, 6, MeshBuilder::Ends::Open);
}

void Birch(MeshBuilder& mb, uint32_t v) {
  float h = v == 0 ? 1.0f : 1.2f;
  mb.CylinderY(kPropBark, {0, 0, 0}, 0.15f, 0.1f, 4.6f * h, 4, MeshBuilder::Ends::Open);
  // Both crown parts carry the same 15 degree turn: a different one would set their five-cornered
  // rims at 4.1 h out of line and open gaps.
  mb.CylinderY(kPropLeaves, {0, 2.9f * h, 0}, 0.3f, 1.3f, 1.2f * h, 5, MeshBuilder::Ends::Open, 15.0f);
  mb.CylinderY(kPropLeaves, {0, 4.1f * h, 0}, 1.3f, 0.0f, 2.3f * h, 5, MeshBuilder::Ends::Open, 15.0f);
}

void Pine(MeshBuilder& mb, uint32_t v) {
  float h = v == 0 ? 1.0f : 1.25f;
  mb.CylinderY(kPropTrunk, {0, 0, 0}, 0.2f, 0.14f, 2.2f * h, 4, MeshBuilder::Ends::Open);
  mb.CylinderY(kPropNeedles, {0, 1.4f * h, 0}, 1.9f, 0.0f, 3.2f * h, 6, MeshBuilder::Ends::Bottom);
  // This tier starts inside the lower one but is wider there, 1.3 against about 0.83, so its
  // underside shows and needs the bottom cap. The 30 degree turn sets its corners over the flats
  // of the tier below.
  mb.CylinderY(kPropNeedles, {0, 3.2f * h, 0}, 1.3f, 0.0f, 3.0f * h, 6, MeshBuilder::Ends::Bottom, 30.0f);
}

// Three overlapping tiers on a short trunk, 6.1 h high. The slots of the upper two are passed in,
// so the plain and the snowy fir share one shape; the lowest tier is needles in both.
void FirCones(MeshBuilder& mb, float h, size_t middle, size_t top) {
  mb.CylinderY(kPropTrunk, {0, 0, 0}, 0.2f, 0.14f, 1.2f * h, 4, MeshBuilder::Ends::Open);
  mb.CylinderY(kPropNeedles, {0, 0.8f * h, 0}, 2.2f, 0.0f, 2.6f * h, 6, MeshBuilder::Ends::Bottom);
  mb.CylinderY(middle, {0, 2.4f * h, 0}, 1.7f, 0.0f, 2.4f * h, 6, MeshBuilder::Ends::Bottom, 30.0f);
  mb.CylinderY(top, {0, 3.9f * h, 0}, 1.1f, 0.0f, 2.2f * h, 6, MeshBuilder::Ends::Bottom);
}

void Fir(MeshBuilder& mb, uint32_t v) { FirCones(mb, v == 0 ? 1.0f : 1.3f, kPropNeedles, kPropNeedles); }

void SnowFir(MeshBuilder& mb, uint32_t v) {
  // Variant 0 has snow on the upper two tiers, the taller variant 1 on its top alone.
  FirCones(mb, v == 0 ? 1.0f : 1.3f, v == 0 ? kPropSnow : kPropNeedles, kPropSnow);
}

void Cactus(MeshBuilder& mb, uint32_t v) {
  mb.CylinderY(kPropCactus, {0, 0, 0}, 0.3f, 0.26f, 3.2f, 6, MeshBuilder::Ends::Open);
  // A low cone closes the stem, starting from the radius at which the stem ends.
  mb.CylinderY(kPropCactus, {0, 3.2f, 0}, 0.26f, 0.0f, 0.25f, 6, MeshBuilder::Ends::Open);
  mb.Box(kPropCactus, {0.45f, 1.4f, 0}, {0.22f, 0.12f, 0.12f});
  mb.Box(kPropCactus, {0.6f, 1.9f, 0}, {0.12f, 0.55f, 0.12f});
  // The second arm sits on the other side and higher: its upright part runs from 1.85 to 2.75, the
  // first one's from 1.35 to 2.45.
  if (v == 1) {
    mb.Box(kPropCactus, {-0.42f, 1.9f, 0}, {0.2f, 0.11f, 0.11f});
    mb.Box(kPropCactus, {-0.55f, 2.3f, 0}, {0.11f, 0.45f, 0.11f});
  }
}

void Rock(MeshBuilder& mb, uint32_t v) {
  // Three lumpy shapes from one box, the corners pulled about.
  static const float j[3][8] = {{0.1f, -0.2f, 0.15f, 0.0f, -0.3f, 0.2f, 0.1f, -0.1f},
                                {-0.15f, 0.1f, 0.0f, 0.2f, 0.25f, -0.2f, -0.1f, 0.15f},
                                {0.2f, 0.0f, -0.2f, 0.1f, 0.0f, 0.3f, -0.25f, 0.05f}};
  // The remainder keeps any variant number inside the table's three rows. Each row's offsets are
  // used for several corners, so changing one moves more than one corner. In row 0, for example,
  // k[0] = 0.1 moves the first corner from x = -1.1 to -1.2.
  const float* k = j[v % 3];
  float w = 1.1f, d = 0.9f, h = 1.1f;
  // The base lies 0.2 below the ground, so the rock looks sunk in and its underside stays hidden.
  // The pulled corners bend some faces, which Quad still shades with a single normal.
  mb.Hexahedron(kPropStone,
                {Vec3{-w - k[0], -0.2f, -d}, Vec3{w + k[1], -0.2f, -d - k[2]}, Vec3{w, -0.2f, d + k[3]},
                 Vec3{-w + k[2], -0.2f, d}, Vec3{-0.6f * w + k[4], h + k[5], -0.5f * d},
                 Vec3{0.5f * w, h * 0.8f + k[6], -0.6f * d + k[7]}, Vec3{0.6f * w + k[0], h + k[1], 0.4f * d},
                 Vec3{-0.5f * w, h * 0.9f + k[3], 0.6f * d}});
}

void Bush(MeshBuilder& mb, uint32_t) {
  mb.CylinderY(kPropLeaves, {0, 0, 0}, 0.6f, 1.2f, 0.5f, 5, MeshBuilder::Ends::Open);
  // Continues the flare below from the same 1.2 rim, so the seam is closed without end caps.
  mb.CylinderY(kPropLeaves, {0, 0.5f, 0}, 1.2f, 0.0f, 0.8f, 5, MeshBuilder::Ends::Open);
}

void House(MeshBuilder& mb, uint32_t v) {
  // w and d are half the width and depth, while h is the full height of the walls.
  float w = v == 0 ? 3.0f : 4.0f, d = v == 0 ? 4.0f : 3.2f, h = v == 0 ? 3.2f : 3.0f;
  mb.Box(kPropWall, {0, h * 0.5f, 0}, {w, h * 0.5f, d});
  float ridge = h + (v == 0 ? 1.9f : 1.4f);
  // The upper corners coincide in pairs on the ridge, making a gabled prism: Hexahedron drops the
  // collapsed top face, and each gable end becomes a triangle. The eaves reach 0.3 past the walls
  // on all sides.
  mb.Hexahedron(kPropRoof,
                {Vec3{-w - 0.3f, h, -d - 0.3f}, Vec3{w + 0.3f, h, -d - 0.3f}, Vec3{w + 0.3f, h, d + 0.3f},
                 Vec3{-w - 0.3f, h, d + 0.3f}, Vec3{0, ridge, -d - 0.3f}, Vec3{0, ridge, -d - 0.3f},
                 Vec3{0, ridge, d + 0.3f}, Vec3{0, ridge, d + 0.3f}});
  // The front (+Z) faces the road: two windows and a door; a window on each side.
  float z = d + 0.02f;
  // Windows and door float 0.02 in front of the wall; in the same plane they would flicker against
  // it. The corners run counter-clockwise seen from the front, so Quad can be called directly.
  mb.Quad(kPropWindow, {-w * 0.7f, 1.2f, z}, {-w * 0.25f, 1.2f, z}, {-w * 0.25f, 2.2f, z},
          {-w * 0.7f, 2.2f, z});
  mb.Quad(kPropWindow, {w * 0.25f, 1.2f, z}, {w * 0.7f, 1.2f, z}, {w * 0.7f, 2.2f, z}, {w * 0.25f, 2.2f, z});
  mb.Quad(kPropTrunk, {-0.45f, 0.0f, z}, {0.45f, 0.0f, z}, {0.45f, 2.1f, z}, {-0.45f, 2.1f, z});
  for (float s : {-1.0f, 1.0f}) {
    float x = s * (w + 0.02f);
    // One corner order serves both side walls, so the outward vector has to turn the face for one
    // of them.
    mb.OrientedQuad(kPropWindow, {x, 1.2f, -d * 0.3f}, {x, 1.2f, d * 0.3f}, {x, 2.2f, d * 0.3f},
                    {x, 2.2f, -d * 0.3f}, {s, 0, 0});
  }
}

void Tower(MeshBuilder& mb, uint32_t v) {
  int floors = v == 0 ? 5 : 9;
  // Again w and d are half sizes: variant 0 covers 12 by 24 and rises 15, variant 1 covers 12 by
  // 16 and rises 27.
  float fh = 3.0f, w = 6.0f, d = v == 0 ? 12.0f : 8.0f, h = fh * static_cast<float>(floors);
  mb.Box(kPropWall, {0, h * 0.5f, 0}, {w, h * 0.5f, d});
  mb.Box(kPropRoof, {0, h + 0.15f, 0}, {w + 0.2f, 0.15f, d + 0.2f});
  // Window bands round every floor.
  for (int f = 0; f < floors; ++f) {
    // On the fifth floor, f = 4, the band runs from 13 to 14.2, which stays below the 15 high roof
    // line.
    float y0 = static_cast<float>(f) * fh + 1.0f, y1 = y0 + 1.2f;
    float zf = d + 0.02f, xs = w + 0.02f;
    // Each of the four sides lists its corners counter-clockwise as seen from outside; copying one
    // without reversing it would turn the glass inwards. The bands stop at 85 percent of the
    // width, leaving wall at the corners.
    mb.Quad(kPropWindow, {-w * 0.85f, y0, zf}, {w * 0.85f, y0, zf}, {w * 0.85f, y1, zf},
            {-w * 0.85f, y1, zf});
    mb.Quad(kPropWindow, {w * 0.85f, y0, -zf}, {-w * 0.85f, y0, -zf}, {-w * 0.85f, y1, -zf},
            {w * 0.85f, y1, -zf});
    mb.Quad(kPropWindow, {xs, y0, d * 0.85f}, {xs, y0, -d * 0.85f}, {xs, y1, -d * 0.85f},
            {xs, y1, d * 0.85f});
    mb.Quad(kPropWindow, {-xs, y0, -d * 0.85f}, {-xs, y0, d * 0.85f}, {-xs, y1, d * 0.85f},
            {-xs, y1, -d * 0.85f});
  }
}

void Haystack(MeshBuilder& mb, uint32_t) {
  mb.CylinderY(kPropStraw, {0, 0, 0}, 1.6f, 1.5f, 1.4f, 7, MeshBuilder::Ends::Open);
  mb.CylinderY(kPropStraw, {0, 1.4f, 0}, 1.5f, 0.0f, 1.1f, 7, MeshBuilder::Ends::Open);
}

void Sunflower(MeshBuilder& mb, uint32_t v) {
  float h = v == 0 ? 1.8f : 2.1f;
  mb.CylinderY(kPropLeaves, {0, 0, 0}, 0.04f, 0.03f, h, 3, MeshBuilder::Ends::Open);
  // A thin box whose broad sides face along z, tilted 20 degrees about the x axis, is the whole
  // flower head.
  mb.Box(kPropPetal, {0, h + 0.05f, 0.05f}, {0.28f, 0.28f, 0.04f}, AngleAxis(-20.0f, kRight));
}

void Lamp(MeshBuilder& mb, uint32_t) {
  mb.CylinderY(kPropMetal, {0, 0, 0}, 0.1f, 0.07f, 7.0f, 4, MeshBuilder::Ends::Open);
  // The arm reaches from just behind the pole to z = 1.7 and the lamp hangs at its far end, so the
  // kind has to be turned with +Z to the road.
  mb.Box(kPropMetal, {0, 7.0f, 0.8f}, {0.06f, 0.06f, 0.9f});
  mb.Box(kPropLamp, {0, 6.9f, 1.6f}, {0.22f, 0.07f, 0.32f});
}

void Dune(MeshBuilder& mb, uint32_t v) {
  // The base is sunk by 0.3, so the dune still meets uneven ground; variant 0 then rises 3.7 above
  // it, not 4.
  mb.CylinderY(kPropSand, {0, -0.3f, 0}, v == 0 ? 12.0f : 16.0f, 0.0f, v == 0 ? 4.0f : 5.0f, 7,
               MeshBuilder::Ends::Bottom);
}

// The radius holds for the kind as a whole, whatever the variant. For the tower it is 14, as the
// larger footprint's corner, 6 by 12, lies about 13.4 from the middle. The variant count must be
// at least 1, because PropShape divides by it.
struct KindInfo {
  Builder build;
  uint32_t variants;
  float radius;
  bool facesRoad;
};

// The table is made on the first call and not changed afterwards, so references into it stay good.
// A new kind needs a builder and a row here, with a count that matches the variants its builder
// tells apart.
const std::map<std::string, KindInfo>& Kinds() {
  static const std::map<std::string, KindInfo> kinds{
      {"tree", {Tree, 2, 2.5f, false}},         {"birch", {Birch, 2, 1.6f, false}},
      {"pine", {Pine, 2, 2.0f, false}},         {"fir", {Fir, 2, 2.3f, false}},
      {"snowfir", {SnowFir, 2, 2.3f, false}},   {"cactus", {Cactus, 2, 1.0f, false}},
      {"rock", {Rock, 3, 1.5f, false}},         {"bush", {Bush, 1, 1.3f, false}},
      {"house", {House, 2, 6.0f, true}},        {"tower", {Tower, 2, 14.0f, true}},
      {"haystack", {Haystack, 1, 1.8f, false}}, {"sunflower", {Sunflower, 2, 0.4f, true}},
      {"lamp", {Lamp, 1, 0.5f, true}},          {"dune", {Dune, 2, 14.0f, false}},
  };
  return kinds;
}

// Every lookup by name comes through here, so a misspelt kind throws with its name in the message
// instead of yielding an empty prop.
const KindInfo& Info(const std::string& kind) {
  auto it = Kinds().find(kind);
  if (it == Kinds().end()) throw std::invalid_argument("unknown prop kind \"" + kind + "\"");
  return it->second;
}

}  // namespace

std::vector<MaterialPtr> PropMaterials(const TrackData& t) {
  std::vector<MaterialPtr> m(kPropSlotCount);
  m[kPropTrunk] = Mat("PropTrunk", {0.36f, 0.25f, 0.16f, 1});
  // The leaves alone take their colour from the track; the other materials are the same
  // everywhere.
  m[kPropLeaves] = Mat("PropLeaves", t.foliage);
  m[kPropNeedles] = Mat("PropNeedles", {0.11f, 0.29f, 0.16f, 1});
  m[kPropSnow] = Mat("PropSnow", {0.93f, 0.95f, 1.0f, 1}, 0.3f);
  m[kPropStone] = Mat("PropStone", {1, 1, 1, 1}, 0.1f, "rock");
  m[kPropCactus] = Mat("PropCactus", {0.24f, 0.48f, 0.24f, 1});
  m[kPropWall] = Mat("PropWall", {0.86f, 0.80f, 0.70f, 1});
  m[kPropRoof] = Mat("PropRoof", {0.58f, 0.20f, 0.14f, 1});
  m[kPropWindow] = Mat("PropWindow", {0.22f, 0.32f, 0.42f, 1}, 0.8f);
  m[kPropStraw] = Mat("PropStraw", {0.86f, 0.72f, 0.36f, 1});
  m[kPropBark] = Mat("PropBark", {0.92f, 0.92f, 0.88f, 1});
  m[kPropPetal] = Mat("PropPetal", {1.0f, 0.80f, 0.08f, 1});
  m[kPropMetal] = Mat("PropMetal", {0.42f, 0.44f, 0.47f, 1}, 0.5f);
  // The one material in the list that is emissive.
  m[kPropLamp] = Mat("PropLamp", {1.0f, 0.95f, 0.75f, 1}, 0.8f, "", true);
  m[kPropSand] = Mat("PropSand", {0.86f, 0.76f, 0.52f, 1}, 0.05f, "sand");
  return m;
}

const MeshBuilder& PropShape(const std::string& kind, uint32_t variant) {
  // Map entries do not move when others are added, so a reference handed out earlier stays valid
  // as the cache grows.
  static std::map<std::pair<std::string, uint32_t>, MeshBuilder> cache;
  const KindInfo& info = Info(kind);
  // Done before the key is made, so that equal shapes share one entry: tree variants 0 and 2 both
  // become 0.
  variant %= info.variants;
  auto key = std::make_pair(kind, variant);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // All prop slots exist from the start, even those this kind leaves empty, so slot numbers line
  // up with PropMaterials.
  MeshBuilder mb(kPropSlotCount);
  info.build(mb, variant);
  return cache.emplace(key, std::move(mb)).first->second;
}

uint32_t PropVariants(const std::string& kind) { return Info(kind).variants; }
float PropRadius(const std::string& kind) { return Info(kind).radius; }
bool PropFacesRoad(const std::string& kind) { return Info(kind).facesRoad; }

// The state just advances by a fixed step and the mixing works on a copy, so the same starting
// state gives the same sequence. Overflow is intended: unsigned arithmetic wraps.
uint64_t SceneryRandom::Next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  // A multiplication carries changes only towards higher bits, so the shift first folds the high
  // bits down into the low ones.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float SceneryRandom::Range(float lo, float hi) {
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to the power
  // -53 to a value from 0 to just under 1. With lo = 2 and hi = 6, u = 0.25 gives 3. Rounding to
  // float can still bring the result up to hi. Each call uses one number even when lo equals hi,
  // so adding or reordering calls changes all later values.
  double u = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
  return lo + static_cast<float>(u) * (hi - lo);
}

}  // namespace gr
