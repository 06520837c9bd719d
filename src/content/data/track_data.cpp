/*
 * Reads a track description into TrackData and refuses one that could not be raced. ParseTrackData
 * makes one pass over the entries, checking each value as it is stored, and then tests what
 * depends on the whole: required lines, the number of points, the start index and the shape of the
 * route round the lap centre. DistanceToRoute and Winding answer that last question together, one
 * for closeness and one for side and direction. Errors name a line where a single entry is to
 * blame and the file alone otherwise.
 */
#include "content/data/track_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "content/data/data_file.hpp"
#include "platform/files.hpp"

namespace gr {
namespace {

// Both name lookups read this table; the names in the error text for a bad "track" line are
// written out separately.
const std::array<std::pair<Track, std::string>, 8> kTrackNames{{{Track::RodnyeProstory, "RodnyeProstory"},
                                                                {Track::Desert, "Desert"},
                                                                {Track::Mountain, "Mountain"},
                                                                {Track::SnowHills, "SnowHills"},
                                                                {Track::AmazingField, "AmazingField"},
                                                                {Track::Plato, "Plato"},
                                                                {Track::Kraya, "Kraya"},
                                                                {Track::DistantTown, "DistantTown"}}};

const std::vector<std::string> kBarriers{"concrete", "tyres", "rail", "fence", "snow"};
const std::vector<std::string> kSurfaces{"grass", "sand",   "snow",     "dirt",
                                         "rock",  "gravel", "concrete", "asphalt"};

// Both limits are themselves allowed. The value is returned so that a check and a store fit in one
// expression.
float InRange(const DataEntry& e, size_t i, float lo, float hi) {
  float v = e.Number(i);
  if (v < lo || v > hi) e.Fail(fmt::format("\"{}\" must lie between {} and {}, found {}", e.key, lo, hi, v));
  return v;
}

int IntInRange(const DataEntry& e, size_t i, int lo, int hi) {
  int v = e.Integer(i);
  if (v < lo || v > hi) e.Fail(fmt::format("\"{}\" must lie between {} and {}, found {}", e.key, lo, hi, v));
  return v;
}

std::string OneOf(const DataEntry& e, size_t i, const std::vector<std::string>& allowed) {
  const std::string& v = e.Text(i);
  for (auto& a : allowed)
    if (a == v) return v;
  // The list of choices is put together after a mismatch, for the message alone. Fail does not
  // return, so no value is needed at the end.
  std::string list;
  for (auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
  e.Fail(fmt::format("\"{}\": \"{}\" is not one of {}", e.key, v, list));
}

Color Rgb(const DataEntry& e) {
  // Exactly three values, since Colour would take a fourth as alpha; here alpha stays 1.
  e.ExpectCount(3);
  return e.Colour(0);
}

// Winding number of the closed polygon round `c`, counted positive from +X towards +Z.
int Winding(const std::vector<Vec2>& pts, Vec2 c) {
  double total = 0.0;
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 a = pts[i] - c, b = pts[(i + 1) % pts.size()] - c;
    // The angle from one corner to the next as seen from `c`, signed by the cross product and at
    // most half a turn. Round the origin, the corners (1,0), (0,1), (-1,0), (0,-1) add a quarter
    // turn each and total one full turn; listed backwards they total minus one.
    total +=
        std::atan2(static_cast<double>(a.x * b.y - a.y * b.x), static_cast<double>(a.x * b.x + a.y * b.y));
  }
  // The sum comes out slightly off a whole turn, and plain truncation would make 0.9999999 a zero.
  return static_cast<int>(std::lround(total / (2.0 * kPi)));
}
// The shortest distance from `c` to the closed line through `pts`, and the segment (from point i
// to point i + 1) where it is found.
std::pair<float, size_t> DistanceToRoute(const std::vector<Vec2>& pts, Vec2 c) {
  float best = std::numeric_limits<float>::max();
  size_t at = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Position of the nearest point along the segment, 0 at `a` and 1 at `b`. For a (0,0), b
    // (10,0) and c (13,4) the projection is 1.3, clamped to 1, so the distance is taken to `b` and
    // is 5. A segment of no length would divide by zero, so it counts as the point `a`.
    const float u = len2 > 0.0f ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const float gap = glm::length(a + u * ab - c);
    // Strictly smaller, so on a tie the earlier segment is the one reported.
    if (gap < best) best = gap, at = i;
  }
  return {best, at};
}
}  // namespace

const std::vector<std::string>& PropKinds() {
  // Built once and kept, so the returned reference stays valid for callers.
  static const std::vector<std::string> kinds{"tree",     "birch",     "pine", "fir",   "snowfir",
                                              "cactus",   "rock",      "bush", "house", "tower",
                                              "haystack", "sunflower", "lamp", "dune"};
  return kinds;
}

Track TrackByName(std::string_view name) {
  for (auto& [t, n] : kTrackNames)
    if (n == name) return t;
  throw std::out_of_range(fmt::format("no track named \"{}\"", name));
}

const std::string& TrackName(Track track) {
  for (auto& [t, n] : kTrackNames)
    if (t == track) return n;
  throw std::out_of_range(fmt::format("no track {}", static_cast<int>(track)));
}

// A key that is left out keeps the initial value in TrackData, except for the scene, the track,
// the lap centre and the points, which the checks after the loop demand. Keys may come in any
// order, but the order of "point" lines is the route itself.
TrackData ParseTrackData(std::string_view text, const std::string& fileName) {
  DataFile file = DataFile::Parse(text, fileName);
  TrackData d;
  d.sourceFile = fileName;
  bool haveCenter = false, haveTrack = false;
  std::set<std::string> seen;
  // These point into the entries of `file`, which lives until the function returns, and let the
  // checks after the loop name the offending line.
  const DataEntry* startEntry = nullptr;
  const DataEntry* centerEntry = nullptr;
  for (auto& e : file.Entries()) {
    if (!e.section.empty()) e.Fail("track files have no sections");
    const std::string& k = e.key;
    bool repeatable = k == "point" || k == "hill" || k == "rim" || k == "prop";
    // The repeatable keys skip the set because of the short circuit; for the rest, a failed insert
    // means the key was met before.
    if (!repeatable && !seen.insert(k).second) e.Fail(fmt::format("\"{}\" is given twice", k));
    if (k == "scene") {
      e.ExpectCount(1);
      d.scene = e.Text(0);
    } else if (k == "track") {
      e.ExpectCount(1);
      try {
        d.track = TrackByName(e.Text(0));
      } catch (const std::out_of_range&) {
        // The lookup's own exception knows nothing of the file, so it is replaced by one that
        // carries file and line.
        e.Fail(
            fmt::format("\"{}\" is not a track (RodnyeProstory, Desert, Mountain, SnowHills, AmazingField, "
                        "Plato, Kraya, DistantTown)",
                        e.Text(0)));
      }
      haveTrack = true;
    } else if (k == "title") {
      if (e.values.empty()) e.Fail("\"title\" needs a text");
      d.title = e.Rest(0);
    } else if (k == "point") {
      e.ExpectCount(2);
      Vec2 p{InRange(e, 0, -5000, 5000), InRange(e, 1, -5000, 5000)};
      // Compares with the previous point only; the gap that closes the loop can be tested once the
      // last point is known, after this loop.
      if (!d.points.empty() && glm::length(p - d.points.back()) < 5.0f)
        e.Fail("a control point must lie at least 5 m from the one before");
      d.points.push_back(p);
    } else if (k == "lap_center") {
      e.ExpectCount(2);
      d.lapCenter = {e.Number(0), e.Number(1)};
      haveCenter = true;
      centerEntry = &e;
    } else if (k == "start") {
      e.ExpectCount(1);
      // The range is not tested here because points may still follow further down the file.
      d.start = e.Integer(0);
      startEntry = &e;
    } else if (k == "road_width") {
      e.ExpectCount(1);
      d.roadWidth = InRange(e, 0, 8, 30);
    } else if (k == "kerb_width") {
      e.ExpectCount(1);
      d.kerbWidth = InRange(e, 0, 0, 3);
    } else if (k == "shoulder") {
      e.ExpectCount(1);
      d.shoulder = InRange(e, 0, 0.5f, 15);
    } else if (k == "barrier") {
      e.ExpectCount(1, 2);
      d.barrier = OneOf(e, 0, kBarriers);
      // The height is optional; a line with the kind alone leaves the initial height.
      if (e.values.size() == 2) d.barrierHeight = InRange(e, 1, 0.5f, 3);
    } else if (k == "grid_slots") {
      e.ExpectCount(1);
      d.gridSlots = IntInRange(e, 0, 12, 40);
    } else if (k == "grid_row_spacing") {
      e.ExpectCount(1);
      d.gridRowSpacing = InRange(e, 0, 5, 20);
    } else if (k == "grid_first_row") {
      e.ExpectCount(1);
      d.gridFirstRow = InRange(e, 0, 2, 40);
    } else if (k == "terrain_size") {
      e.ExpectCount(1);
      d.terrainSize = InRange(e, 0, 400, 6000);
    } else if (k == "terrain_cells") {
      e.ExpectCount(1);
      d.terrainCells = IntInRange(e, 0, 8, 200);
    } else if (k == "base_height") {
      e.ExpectCount(1);
      d.baseHeight = InRange(e, 0, -500, 500);
    } else if (k == "hill") {
      // Four values would give a phase for one axis only, so the counts are tested one by one and
      // not as a span from 3 to 5.
      if (e.values.size() != 3 && e.values.size() != 5)
        e.Fail("\"hill\" takes AMP WX WZ, or AMP WX WZ PX PZ");
      HillSpec h;
      h.amplitude = InRange(e, 0, -300, 300);
      h.wavelengthX = InRange(e, 1, 20, 20000);
      h.wavelengthZ = InRange(e, 2, 20, 20000);
      if (e.values.size() == 5) h.phaseX = e.Number(3), h.phaseZ = e.Number(4);
      d.hills.push_back(h);
    } else if (k == "rim") {
      e.ExpectCount(3);
      d.rims.push_back({InRange(e, 0, -500, 500), InRange(e, 1, 10, 5000), InRange(e, 2, 1, 5000)});
    } else if (k == "road_smoothing") {
      e.ExpectCount(1);
      d.roadSmoothing = InRange(e, 0, 10, 400);
    } else if (k == "sky_top") {
      d.environment.skyTop = Rgb(e);
    } else if (k == "sky_horizon") {
      d.environment.skyHorizon = Rgb(e);
    } else if (k == "ground") {
      d.environment.groundColor = Rgb(e);
    } else if (k == "ambient") {
      d.environment.ambient = Rgb(e);
    } else if (k == "sun_colour") {
      d.environment.sunColor = Rgb(e);
    } else if (k == "sun_direction") {
      e.ExpectCount(3);
      Vec3 v = e.Vector3(0);
      // The length test also turns away a vector too short to normalise with any meaning. A
      // direction of (0, -2, 0) passes and is stored as (0, -1, 0).
      if (!(v.y < 0.0f) || glm::length(v) < 1e-3f)
        e.Fail("\"sun_direction\" must point downwards (Y below 0)");
      d.environment.sunDirection = glm::normalize(v);
    } else if (k == "fog") {
      e.ExpectCount(4);
      // Built by hand because the fourth value is the density, which Colour would take for alpha.
      // Its channel check is therefore repeated below.
      d.environment.fogColor = Color(e.Number(0), e.Number(1), e.Number(2), 1.0f);
      for (int c = 0; c < 3; ++c)
        if (d.environment.fogColor[c] < 0.0f || d.environment.fogColor[c] > 1.0f)
          e.Fail("\"fog\": colour channels run from 0 to 1");
      d.environment.fogDensity = InRange(e, 3, 0, 0.05f);
    } else if (k == "terrain") {
      e.ExpectCount(4);
      // Tint channels may run up to 2, beyond the limit of 1 that Colour enforces, so they are
      // read one at a time.
      d.terrain = {OneOf(e, 0, kSurfaces),
                   Color(InRange(e, 1, 0, 2), InRange(e, 2, 0, 2), InRange(e, 3, 0, 2), 1)};
    } else if (k == "shoulder_surface") {
      e.ExpectCount(4);
      d.shoulderSurface = {OneOf(e, 0, kSurfaces),
                           Color(InRange(e, 1, 0, 2), InRange(e, 2, 0, 2), InRange(e, 3, 0, 2), 1)};
    } else if (k == "road_colour") {
      e.ExpectCount(3);
      d.roadColour = {InRange(e, 0, 0, 2), InRange(e, 1, 0, 2), InRange(e, 2, 0, 2), 1.0f};
    } else if (k == "foliage") {
      d.foliage = Rgb(e);
    } else if (k == "prop") {
      // The scale limits come as a pair or not at all, so five values are refused.
      if (e.values.size() != 4 && e.values.size() != 6)
        e.Fail("\"prop\" takes KIND COUNT MIN MAX [SMIN SMAX]");
      PropSpec p;
      p.kind = OneOf(e, 0, PropKinds());
      p.count = IntInRange(e, 1, 0, 5000);
      p.minDistance = InRange(e, 2, 0, 5000);
      p.maxDistance = InRange(e, 3, 0, 5000);
      // The distances must differ, whereas equal scales further down are accepted and give one
      // fixed size.
      if (p.maxDistance <= p.minDistance) e.Fail("\"prop\": MAX must be greater than MIN");
      if (e.values.size() == 6) {
        p.scaleMin = InRange(e, 4, 0.1f, 10);
        p.scaleMax = InRange(e, 5, 0.1f, 10);
        if (p.scaleMax < p.scaleMin) e.Fail("\"prop\": SMAX must not be below SMIN");
      }
      d.props.push_back(p);
    } else if (k == "prop_seed") {
      e.ExpectCount(1);
      // The lower limit of 0 keeps the conversion to an unsigned type from wrapping.
      d.propSeed = static_cast<uint64_t>(IntInRange(e, 0, 0, 1000000000));
    } else {
      e.Fail(fmt::format("unknown key \"{}\"", k));
    }
  }
  if (d.scene.empty()) file.Fail("has no \"scene\" line");
  if (!haveTrack) file.Fail("has no \"track\" line");
  if (!haveCenter) file.Fail("has no \"lap_center\" line");
  // Has to come before the closing test, since front and back need a non-empty list.
  if (d.points.size() < 4)
    file.Fail(fmt::format("the route needs at least 4 points, found {}", d.points.size()));
  // The same 5 m spacing as between neighbours, applied to the segment from the last point back to
  // the first.
  if (glm::length(d.points.front() - d.points.back()) < 5.0f)
    file.Fail("the last point repeats the first: the route closes by itself");
  // The signed cast keeps the comparison in int; with 10 points, 0 to 9 are accepted.
  if (d.start < 0 || d.start >= static_cast<int>(d.points.size()))
    startEntry->Fail(fmt::format("\"start\" must name a point from 0 to {}", d.points.size() - 1));
  // Laps are counted by the angle swept round the centre: a car that can drive over it, or round
  // it on the wrong side, sweeps half turns at random. The centre must lie well inside the loop,
  // a road's width at least from the route's line.
  const auto [gap, segment] = DistanceToRoute(d.points, d.lapCenter);
  // The distance is the same on either side of the line, so this test does not show that the
  // centre is inside; the winding below does. It also keeps the centre off the line, where the
  // angles Winding adds up would mean nothing. With a road 12 m wide, a centre 11 m from the line
  // is refused. `centerEntry` is set by now, as a file without that line has already failed.
  if (gap < d.roadWidth)
    centerEntry->Fail(fmt::format(
        "lap_center must lie inside the route, at least road_width ({} m) from it; it is {:.1f} m from "
        "the line from point {} to point {}",
        d.roadWidth, gap, segment, (segment + 1) % d.points.size()));
  int w = Winding(d.points, d.lapCenter);
  // Picked out from the other wrong counts because it has a simple cure, which the message gives.
  if (w == -1)
    file.Fail(
        "the route runs clockwise round lap_center (from +Z towards +X); laps would count backwards. "
        "List the points the other way round");
  // Zero means the centre lies outside the loop, and 2 means the route circles it twice before
  // closing.
  if (w != 1) file.Fail(fmt::format("the route must run once round lap_center, but winds {} times", w));
  return d;
}

TrackData LoadTrackData(const std::string& path) {
  // The text is read by the full path, while messages carry just the file name.
  return ParseTrackData(ReadDataText(path), BaseName(path));
}

std::string TrackAssetDir() { return AssetFolder::File("tracks"); }

}  // namespace gr
