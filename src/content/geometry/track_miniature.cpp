/*
 * Builds a small board model of a track and the matching list of materials. The control points are
 * smoothed into a loop, centred and scaled to the board, then laid out as flat ribbons for road,
 * edges and start line. Scenery is scattered beside that loop by a generator seeded from the
 * track, so a track gives the same layout each time. Mesh and materials share one slot order, with
 * the props' own slots appended after the model's.
 */
#include "content/geometry/track_miniature.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/geometry/track_props.hpp"
#include "platform/log.hpp"

namespace gr {
namespace {

// Also converts a control point's index into a loop index for the start line, so both uses must
// keep the same value.
constexpr int kPerSegment = 12;
// Scenery is drawn this many times larger than the circuit around it, or it would vanish.
constexpr float kPropBoost = 8.0f;
constexpr int kMaxPropsPerKind = 18;
// ...but none reaches further than this from its middle, metres of the board.
constexpr float kMaxPropRadius = 0.07f;

// Squared distance from p to the segment a-b.
float DistanceSquared(const Vec2& p, const Vec2& a, const Vec2& b) {
  const Vec2 ab = b - a;
  const float len = glm::dot(ab, ab);
  // len is the squared length, which the projection needs as it is. A segment of no length falls
  // back to its first point instead of dividing by zero.
  const float t = len > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
  const Vec2 d = a + ab * t - p;
  return glm::dot(d, d);
}

// The colour a ground texture gives from afar.
Color TerrainColour(const std::string& texture) {
  static const std::pair<const char*, Color> colours[] = {
      {"grass", {0.34f, 0.52f, 0.24f, 1}}, {"sand", {0.86f, 0.75f, 0.52f, 1}},
      {"snow", {0.9f, 0.93f, 0.97f, 1}},   {"dirt", {0.46f, 0.36f, 0.25f, 1}},
      {"rock", {0.5f, 0.48f, 0.45f, 1}},   {"gravel", {0.56f, 0.54f, 0.5f, 1}},
      {"concrete", {0.6f, 0.6f, 0.6f, 1}}, {"asphalt", {0.26f, 0.26f, 0.27f, 1}},
  };
  for (const auto& [name, colour] : colours)
    if (texture == name) return colour;
  // Textures not in the table get a muted green.
  return {0.4f, 0.5f, 0.35f, 1};
}

float DistanceToLoop(const Vec2& p, const std::vector<Vec2>& loop) {
  // Squared distances are compared and a single root taken at the end.
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < loop.size(); ++i)
    best = std::min(best, DistanceSquared(p, loop[i], loop[(i + 1) % loop.size()]));
  return std::sqrt(best);
}

}  // namespace

// Uses the uniform form of the spline, with plain powers of t, unlike the centripetal one in
// TrackGeometry, so the two curves differ slightly between control points. Element i * perSegment
// is control point i itself, because t = 0 leaves only p1.
std::vector<Vec2> SmoothLoop(const std::vector<Vec2>& points, int perSegment) {
  std::vector<Vec2> out;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 &p0 = points[(i + n - 1) % n], &p1 = points[i], &p2 = points[(i + 1) % n],
               &p3 = points[(i + 2) % n];
    for (int k = 0; k < perSegment; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(perSegment);
      const float t2 = t * t, t3 = t2 * t;
      out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                            (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
    }
  }
  return out;
}

MeshPtr TrackMiniatureMesh(const TrackData& track, float size) {
  MeshBuilder b(size_t{kMiniatureProps} + size_t{kPropSlotCount});
  const float half = 0.5f * size;
  // The board and its raised frame.
  b.Box(kMiniatureGround, {0, -0.04f, 0}, {half, 0.04f, half});
  const float rim = 0.06f;
  for (float s : {-1.0f, 1.0f}) {
    b.Box(kMiniatureFrame, {s * (half + rim * 0.5f), -0.02f, 0}, {rim * 0.5f, 0.06f, half + rim});
    b.Box(kMiniatureFrame, {0, -0.02f, s * (half + rim * 0.5f)}, {half, 0.06f, rim * 0.5f});
  }
  // Two points or fewer make no loop, so the result is the bare board with its frame.
  if (track.points.size() < 3) return b.Build();

  // The circuit, centred and scaled to leave a border of ground round it.
  Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Vec2& p : track.points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const Vec2 centre = 0.5f * (lo + hi);
  // The floor of 1 keeps the scale finite when the control points coincide.
  const float extent = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
  // Leaves 7% of the board free on each side of the control points: a 2 m board and a 1000 m
  // circuit give 1.72 / 1000 = 0.00172.
  const float scale = 0.86f * size / extent;
  std::vector<Vec2> loop = SmoothLoop(track.points, kPerSegment);
  for (Vec2& p : loop) p = (p - centre) * scale;
  const size_t n = loop.size();
  // Wider than to scale, so the road reads from across the room.
  const float road = std::max(0.9f * track.roadWidth * scale, 0.035f);
  // Both road and edge are half widths, since the quads reach that far to either side of their
  // centre.
  const float edge = std::max(0.12f * road, 0.008f);
  auto at = [&](size_t i, float y) {
    const Vec2& p = loop[i % n];
    return Vec3(p.x, y, p.y);
  };
  auto side = [&](size_t i) {
    const Vec3 d = at(i + 1, 0) - at(i + n - 1, 0);
    return glm::length(d) > 1e-6f ? glm::normalize(glm::cross(d, kWorldUp)) : Vec3(0.0f);
  };
  for (size_t i = 0; i < n; ++i) {
    // Each quad ends on the side vector with which the next one begins, so the ribbon has no gaps
    // in bends.
    const Vec3 sa = side(i), sc = side(i + 1);
    // Road, edge lines and start line lie at 4, 6 and 9 mm so that they don't flicker against each
    // other or the board.
    const Vec3 a = at(i, 0.004f), c = at(i + 1, 0.004f);
    b.OrientedQuad(kMiniatureRoad, a - sa * road, a + sa * road, c + sc * road, c - sc * road, kWorldUp);
    for (float s : {-1.0f, 1.0f}) {
      const Vec3 ea = at(i, 0.006f) + sa * (s * road), ec = at(i + 1, 0.006f) + sc * (s * road);
      b.OrientedQuad(kMiniatureLine, ea - sa * edge, ea + sa * edge, ec + sc * edge, ec - sc * edge,
                     kWorldUp);
    }
  }
  // The start line across the road at the start control point.
  const size_t s =
      static_cast<size_t>(std::clamp(track.start, 0, static_cast<int>(track.points.size()) - 1)) *
      static_cast<size_t>(kPerSegment);
  const Vec3 p = at(s, 0.009f);
  const Vec3 across = side(s) * (road * 1.2f);
  const Vec3 along = glm::length(at(s + 1, 0) - at(s, 0)) > 1e-6f
                         ? glm::normalize(at(s + 1, 0) - at(s, 0)) * std::max(0.6f * road, 0.015f)
                         : Vec3(0.0f);
  b.OrientedQuad(kMiniatureStart, p - across - along, p + across - along, p + across + along,
                 p - across + along, kWorldUp);

  // Scenery: a share of each kind of prop, beside the road and inside the board.
  SceneryRandom random(track.propSeed * 31u + 7u);
  const float limit = half - 0.05f;
  for (const PropSpec& spec : track.props) {
    // A fifth of the track's count, at least 3 and at most 18: 60 gives 12, 4 gives 3, 200 gives
    // 18 and 0 gives none.
    const int want = std::min(kMaxPropsPerKind, std::max(spec.count / 5, spec.count > 0 ? 3 : 0));
    // At a scale of 0.00172 the boost gives 0.0138, but a tower of radius 14 is held to 0.07 / 14
    // = 0.005.
    const float propScale =
        std::min(scale * kPropBoost, kMaxPropRadius / std::max(PropRadius(spec.kind), 0.1f));
    const float clear = PropRadius(spec.kind) * propScale;
    int placed = 0;
    // Six tries per wanted prop bound the work; a crowded board simply ends up with fewer.
    for (int attempt = 0; attempt < want * 6 && placed < want; ++attempt) {
      // The order of the random draws is part of the layout: adding or moving one rearranges the
      // scenery after it.
      const size_t i = static_cast<size_t>(random.Next() % n);
      const float off =
          road + clear +
          (spec.minDistance + random.Range(0.0f, 1.0f) * (spec.maxDistance - spec.minDistance)) * scale *
              0.7f;
      const Vec3 sd = side(i) * (random.Next() % 2 ? off : -off);
      const Vec2 q{loop[i].x + sd.x, loop[i].y + sd.z};
      if (std::fabs(q.x) > limit - clear || std::fabs(q.y) > limit - clear) continue;
      // The offset only clears the stretch it started from; another bend may pass closer, so the
      // whole loop is tested.
      if (DistanceToLoop(q, loop) < road + clear) continue;
      const float k = propScale * random.Range(spec.scaleMin, spec.scaleMax);
      const uint32_t variant = static_cast<uint32_t>(random.Next() % std::max(1u, PropVariants(spec.kind)));
      const float yaw = random.Range(0.0f, 360.0f);
      // Read from right to left: the prop is scaled and turned about its own origin, then moved to
      // its place.
      Mat4 m = glm::translate(Mat4(1.0f), Vec3(q.x, 0.0f, q.y)) * glm::mat4_cast(AngleAxis(yaw, kWorldUp)) *
               glm::scale(Mat4(1.0f), Vec3(k));
      // The prop's slots follow the model's own.
      b.Append(PropShape(spec.kind, variant), m, size_t{kMiniatureProps});
      ++placed;
    }
  }
  return b.Build();
}

std::vector<MaterialPtr> TrackMiniatureMaterials(const TrackData& track) {
  // Sized to the model's own slots first, so that the props' materials appended below start at
  // kMiniatureProps, the same offset that the mesh passes to Append.
  std::vector<MaterialPtr> m(kMiniatureProps);
  Color ground = TerrainColour(track.terrain.texture) * track.terrain.tint;
  // The product also multiplies alpha; this makes the board opaque whatever the tint holds.
  ground.w = 1.0f;
  m[kMiniatureGround] = MakeMaterial("MiniatureGround", ground);
  m[kMiniatureFrame] = MakeMaterial("MiniatureFrame", {0.36f, 0.24f, 0.15f, 1}, "wood");
  Color road = Color(0.2f, 0.2f, 0.22f, 1) * track.roadColour;
  road.w = 1.0f;
  m[kMiniatureRoad] = MakeMaterial("MiniatureRoad", road);
  m[kMiniatureLine] = MakeMaterial("MiniatureLine", {0.92f, 0.92f, 0.9f, 1});
  m[kMiniatureStart] = MakeMaterial("MiniatureStart", {1, 1, 1, 1}, "checker");
  std::vector<MaterialPtr> props = PropMaterials(track);
  m.insert(m.end(), props.begin(), props.end());
  return m;
}

}  // namespace gr
