/*
 * Turns a track's control points into a closed, evenly sampled route with road heights, and
 * rejects a route that cannot be raced. The constructor runs the steps in a fixed order: the curve
 * fills samples_ and length_, the heights add y and bedHalfWidth_, the buckets index the finished
 * positions, and the check reads the results of those steps. After that the object only answers
 * const queries. NearestRoute searches the buckets, GroundHeight blends the road bed into the
 * natural ground through it, and Grid places its slots through At.
 */
#include "content/geometry/track_geometry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "content/data/data_file.hpp"

namespace gr {
namespace {
constexpr float kBedDepth = 0.35f;  // ground below the road surface under the road
constexpr float kBedRamp = 45.0f;   // metres over which the ground climbs back to its own height

// Eases from 0 at e0 to 1 at e1 with no slope at either end, so blended heights join without a
// crease. A quarter of the way gives 0.0625 * 2.5 = 0.156. e0 and e1 must differ.
float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A point of a centripetal Catmull-Rom segment from p1 to p2 (no cusps or loops on uneven spacing).
Vec2 CatmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u) {
  // Knots are spaced by the square root of the chord, so points 9 m apart are 3 apart in t. The
  // floor keeps coincident points 0.01 apart, as the divisions below need distinct knots.
  auto knot = [](float t, Vec2 a, Vec2 b) { return t + std::sqrt(std::max(glm::length(b - a), 1e-4f)); };
  float t0 = 0.0f, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  // Maps u from 0..1 onto the middle knot interval, so u = 0 gives exactly p1 and u = 1 would give
  // p2.
  float t = t1 + (t2 - t1) * u;
  Vec2 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
  Vec2 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
  Vec2 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
  Vec2 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
  Vec2 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
  return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// Shorter way round the loop between two distances in [0, length): on a 1000 m loop, 10 and 990
// are 20 apart, not 980.
float CyclicGap(float a, float b, float length) {
  float d = std::fabs(a - b);
  return std::min(d, length - d);
}
}  // namespace

TrackGeometry::TrackGeometry(TrackData data) : data_(std::move(data)) {
  BuildCurve();
  BuildHeights();
  BuildBuckets();
  Check();
}

// Works in two stages: the spline is first sampled finely at uneven spacing, then walked by arc
// length to place samples at equal steps. At() finds its sample by division and so depends on that
// equal spacing.
void TrackGeometry::BuildCurve() {
  const auto& P = data_.points;
  const size_t n = P.size();
  std::vector<Vec2> dense;
  std::vector<size_t> pointAt(n);  // index in `dense` where each control point lies
  for (size_t i = 0; i < n; ++i) {
    Vec2 p0 = P[(i + n - 1) % n], p1 = P[i], p2 = P[(i + 1) % n], p3 = P[(i + 2) % n];
    // Half-metre steps, at least 8: a 20 m chord gets 40. The segment's end is left out because
    // the next segment starts with it.
    int steps = std::max(8, static_cast<int>(std::ceil(glm::length(p2 - p1) / 0.5f)));
    pointAt[i] = dense.size();
    for (int s = 0; s < steps; ++s)
      dense.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / static_cast<float>(steps)));
  }
  // cum[i] is the distance to dense point i. The extra last entry includes the chord back to the
  // first point, which makes it the loop's full length.
  std::vector<float> cum(dense.size() + 1, 0.0f);
  for (size_t i = 0; i < dense.size(); ++i)
    cum[i + 1] = cum[i] + glm::length(dense[(i + 1) % dense.size()] - dense[i]);
  length_ = cum.back();
  startDistance_ = cum[pointAt[static_cast<size_t>(data_.start)]];

  // Even spacing of about a metre.
  const int count = std::max(16, static_cast<int>(std::lround(length_)));
  // Dividing the length by the rounded count spreads the remainder: 1000.4 m gives 1000 samples
  // 1.0004 m apart, and the closing gap is the same size.
  const float ds = length_ / static_cast<float>(count);
  samples_.resize(static_cast<size_t>(count));
  // seg only moves forward because s grows, so one pass over the dense points serves all samples.
  size_t seg = 0;
  for (int k = 0; k < count; ++k) {
    float s = ds * static_cast<float>(k);
    while (seg + 1 < dense.size() && cum[seg + 1] < s) ++seg;
    float span = cum[seg + 1] - cum[seg];
    float t = span > 1e-6f ? (s - cum[seg]) / span : 0.0f;
    Vec2 p = glm::mix(dense[seg], dense[(seg + 1) % dense.size()], t);
    // The plan's second coordinate becomes z; y stays 0 until BuildHeights.
    samples_[static_cast<size_t>(k)].position = {p.x, 0.0f, p.y};
    samples_[static_cast<size_t>(k)].distance = s;
  }
  const size_t m = samples_.size();
  for (size_t k = 0; k < m; ++k) {
    // The heading comes from the neighbours on both sides, wrapping at the ends, and is kept
    // horizontal so that slopes don't shorten it.
    Vec3 d = samples_[(k + 1) % m].position - samples_[(k + m - 1) % m].position;
    d.y = 0.0f;
    d = glm::length(d) > 1e-6f ? glm::normalize(d) : kForward;
    samples_[k].direction = d;
    // For a heading of +Z this gives +X, the same pair as RouteSample's defaults.
    samples_[k].right = {d.z, 0.0f, -d.x};
  }
  // Bends: heading change over a few metres.
  minRadius_ = 1e9f;
  const int w = 3;
  for (size_t k = 0; k < m; ++k) {
    const Vec3& a = samples_[(k + m - w) % m].direction;
    const Vec3& b = samples_[(k + w) % m].direction;
    float ang = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    // Radius is arc over angle: about 6 m of road turning 0.2 rad gives 30 m. Angles near zero
    // count as straight and are skipped to avoid the division.
    if (ang > 1e-5f) minRadius_ = std::min(minRadius_, 2.0f * static_cast<float>(w) * ds / ang);
  }
}

// Hills are sine by cosine waves added to the base height. A rim adds nothing inside its radius,
// climbs over its width and keeps its full height beyond, measured from lapCenter.
float TrackGeometry::NaturalHeight(float x, float z) const {
  float h = data_.baseHeight;
  for (auto& hill : data_.hills)
    h += hill.amplitude * std::sin(2.0f * kPi * x / hill.wavelengthX + hill.phaseX) *
         std::cos(2.0f * kPi * z / hill.wavelengthZ + hill.phaseZ);
  for (auto& rim : data_.rims) {
    float r = glm::length(Vec2(x, z) - data_.lapCenter);
    h += rim.height * SmoothStep(rim.radius, rim.radius + rim.width, r);
  }
  return h;
}

void TrackGeometry::BuildHeights() {
  const size_t m = samples_.size();
  std::vector<double> h(m);
  for (size_t k = 0; k < m; ++k) h[k] = NaturalHeight(samples_[k].position.x, samples_[k].position.z);
  // Two passes of a moving average round the loop: a gentle, continuous road profile.
  const int half =
      std::max(1, static_cast<int>(data_.roadSmoothing * 0.5f * static_cast<float>(m) / length_));
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> out(m);
    // The first window is centred on sample 0 and reaches back over the loop's end, which is why m
    // is added before the modulo.
    double sum = 0.0;
    for (int j = -half; j <= half; ++j) sum += h[(static_cast<size_t>(j + static_cast<int>(m))) % m];
    for (size_t k = 0; k < m; ++k) {
      // The window then slides by one: the sample ahead enters and the one behind leaves, so the
      // cost doesn't depend on the window's width.
      out[k] = sum / static_cast<double>(2 * half + 1);
      sum += h[(k + static_cast<size_t>(half) + 1) % m];
      sum -= h[(k + m - static_cast<size_t>(half)) % m];
    }
    h.swap(out);
  }
  for (size_t k = 0; k < m; ++k) samples_[k].position.y = static_cast<float>(h[k]);
  const float cell = data_.terrainSize / static_cast<float>(data_.terrainCells);
  // A coarser terrain grid widens the bed: with a barrier offset of 8 m and 2048 m in 512 cells, 8
  // + 2 + 4 = 14 m.
  bedHalfWidth_ = data_.BarrierOffset() + 2.0f + cell;
}

void TrackGeometry::BuildBuckets() {
  Vec2 lo(1e9f), hi(-1e9f);
  for (auto& s : samples_) {
    lo = glm::min(lo, Vec2(s.position.x, s.position.z));
    hi = glm::max(hi, Vec2(s.position.x, s.position.z));
  }
  // One empty bucket is kept before the lowest sample, so the casts below work on positive values.
  bucketOrigin_ = lo - Vec2(bucketSize_);
  // For an extent of 100 m this gives 6 + 3 = 9 columns; the farthest sample falls in column 7 and
  // column 8 stays an empty border.
  bucketsX_ = static_cast<int>((hi.x - lo.x) / bucketSize_) + 3;
  bucketsZ_ = static_cast<int>((hi.y - lo.y) / bucketSize_) + 3;
  buckets_.assign(static_cast<size_t>(bucketsX_ * bucketsZ_), {});
  for (size_t k = 0; k < samples_.size(); ++k) {
    int bx = static_cast<int>((samples_[k].position.x - bucketOrigin_.x) / bucketSize_);
    int bz = static_cast<int>((samples_[k].position.z - bucketOrigin_.y) / bucketSize_);
    buckets_[static_cast<size_t>(bz * bucketsX_ + bx)].push_back(static_cast<int>(k));
  }
}

// Compares squared horizontal distances over the buckets that the search square touches. The
// lateral it returns is the unsigned distance to a sample point and does not tell the side.
TrackGeometry::Nearest TrackGeometry::NearestRoute(float x, float z, float range) const {
  Nearest best;
  // Floor, not a plain cast: a search ending just left of the grid must give x1 = -1 and an empty
  // loop, where a cast would round to column 0.
  int x0 = static_cast<int>(std::floor((x - range - bucketOrigin_.x) / bucketSize_));
  int x1 = static_cast<int>(std::floor((x + range - bucketOrigin_.x) / bucketSize_));
  int z0 = static_cast<int>(std::floor((z - range - bucketOrigin_.y) / bucketSize_));
  int z1 = static_cast<int>(std::floor((z + range - bucketOrigin_.y) / bucketSize_));
  x0 = std::max(x0, 0), z0 = std::max(z0, 0), x1 = std::min(x1, bucketsX_ - 1),
  z1 = std::min(z1, bucketsZ_ - 1);
  // Starting from the range itself rejects farther samples; one exactly at the range is not found
  // either.
  float best2 = range * range;
  for (int bz = z0; bz <= z1; ++bz)
    for (int bx = x0; bx <= x1; ++bx)
      for (int k : buckets_[static_cast<size_t>(bz * bucketsX_ + bx)]) {
        const Vec3& p = samples_[static_cast<size_t>(k)].position;
        float d2 = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
        if (d2 < best2) best2 = d2, best.sample = k;
      }
  if (best.sample >= 0) best.lateral = std::sqrt(best2);
  return best;
}

float TrackGeometry::GroundHeight(float x, float z) const {
  float natural = NaturalHeight(x, z);
  // The search reaches just as far as the ramp. Where it finds nothing the blend would already
  // have returned the natural height, so no step appears at the limit.
  Nearest n = NearestRoute(x, z, bedHalfWidth_ + kBedRamp);
  if (n.sample < 0) return natural;
  float bed = samples_[static_cast<size_t>(n.sample)].position.y - kBedDepth;
  return glm::mix(bed, natural, SmoothStep(bedHalfWidth_, bedHalfWidth_ + kBedRamp, n.lateral));
}

RouteSample TrackGeometry::At(float distance) const {
  float d = std::fmod(distance, length_);
  // fmod keeps the sign, so -5 on a 1000 m loop becomes 995.
  if (d < 0.0f) d += length_;
  const size_t m = samples_.size();
  float ds = length_ / static_cast<float>(m);
  // Rounding can bring d / ds up to m just before the loop closes; the limit keeps the index on
  // the last sample.
  size_t i = std::min(static_cast<size_t>(d / ds), m - 1);
  float t = (d - samples_[i].distance) / ds;
  const RouteSample &a = samples_[i], &b = samples_[(i + 1) % m];
  RouteSample r;
  r.position = glm::mix(a.position, b.position, t);
  Vec3 dir = glm::mix(a.direction, b.direction, t);
  // A blend of two unit vectors is shorter than one and vanishes if they are opposite, hence the
  // fallback.
  r.direction = glm::length(dir) > 1e-6f ? glm::normalize(dir) : a.direction;
  r.right = {r.direction.z, 0.0f, -r.direction.x};
  r.distance = d;
  return r;
}

std::vector<GridSlot> TrackGeometry::Grid() const {
  std::vector<GridSlot> slots;
  // A quarter of the width is the middle of each half of the road: 2.5 m on a 10 m road, while 16
  // m would give 4 and is held at 3.2.
  const float lateral = std::min(data_.roadWidth * 0.25f, 3.2f);
  for (int k = 0; k < data_.gridSlots; ++k) {
    // Slot 3 is row 1, column 1, so it stands 1.5 row spacings behind slot 0. A distance before
    // the route's first point goes negative and At wraps it.
    int row = k / 2, column = k % 2;
    // Staggered two abreast: the right-hand car of each row stands half a row further back.
    float along = startDistance_ - data_.gridFirstRow - static_cast<float>(row) * data_.gridRowSpacing -
                  (column == 1 ? 0.5f * data_.gridRowSpacing : 0.0f);
    RouteSample s = At(along);
    GridSlot g;
    g.lateral = column == 0 ? -lateral : lateral;
    g.position = s.position + s.right * g.lateral + Vec3(0.0f, 0.4f, 0.0f);
    g.rotation = LookRotation(s.direction);
    g.distance = s.distance;
    slots.push_back(g);
  }
  return slots;
}

void TrackGeometry::Check() {
  const std::string& file = data_.sourceFile;
  const float needRadius = data_.BarrierOffset() + 4.0f;
  if (minRadius_ < needRadius) {
    // Say where: the first sample of the tightest bend.
    const size_t m = samples_.size();
    // Repeats BuildCurve's radius formula with the same three-sample reach, so the place found
    // belongs to minRadius_. Change both together.
    size_t where = 0;
    float worst = 1e9f;
    for (size_t k = 0; k < m; ++k) {
      const Vec3& a = samples_[(k + m - 3) % m].direction;
      const Vec3& b = samples_[(k + 3) % m].direction;
      float ang = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
      float r = ang > 1e-5f ? 6.0f * length_ / static_cast<float>(m) / ang : 1e9f;
      if (r < worst) worst = r, where = k;
    }
    throw DataError(
        fmt::format("{}: the bend near ({:.0f}, {:.0f}) is too tight for the barriers: radius {:.1f} m, "
                    "at least {:.1f} m needed (move the points apart or narrow the road)",
                    file, samples_[where].position.x, samples_[where].position.z, minRadius_, needRadius));
  }
  const float needGap = 2.0f * data_.BarrierOffset() + 6.0f;
  const float search = std::max(needGap, 80.0f);
  // The search distance is also the largest value reported: 80 means that nothing nearer was
  // found, unless needGap is larger.
  minSeparation_ = search;
  for (size_t k = 0; k < samples_.size(); k += 2) {
    const Vec3& p = samples_[k].position;
    int x0 = static_cast<int>((p.x - search - bucketOrigin_.x) / bucketSize_);
    int x1 = static_cast<int>((p.x + search - bucketOrigin_.x) / bucketSize_);
    int z0 = static_cast<int>((p.z - search - bucketOrigin_.y) / bucketSize_);
    int z1 = static_cast<int>((p.z + search - bucketOrigin_.y) / bucketSize_);
    x0 = std::max(x0, 0), z0 = std::max(z0, 0), x1 = std::min(x1, bucketsX_ - 1),
    z1 = std::min(z1, bucketsZ_ - 1);
    for (int bz = z0; bz <= z1; ++bz)
      for (int bx = x0; bx <= x1; ++bx)
        for (int j : buckets_[static_cast<size_t>(bz * bucketsX_ + bx)]) {
          // With a needed gap of 22 m, samples less than 66 m apart along the route are skipped,
          // or each sample's own neighbours would fail the test.
          const RouteSample& o = samples_[static_cast<size_t>(j)];
          // Road that is near along the route (a hairpin's two sides) is the same stretch.
          if (CyclicGap(o.distance, samples_[k].distance, length_) < 3.0f * needGap) continue;
          // Height is ignored, so a road crossing above itself is refused too.
          float d = glm::length(Vec2(o.position.x - p.x, o.position.z - p.z));
          minSeparation_ = std::min(minSeparation_, d);
          if (d < needGap)
            throw DataError(
                fmt::format("{}: the road passes within {:.1f} m of itself near ({:.0f}, {:.0f}); "
                            "at least {:.1f} m are needed between the barriers",
                            file, d, p.x, p.z, needGap));
        }
  }
  // The ground must reach well beyond the road.
  Vec2 lo(1e9f), hi(-1e9f);
  for (auto& s : samples_) {
    lo = glm::min(lo, Vec2(s.position.x, s.position.z));
    hi = glm::max(hi, Vec2(s.position.x, s.position.z));
  }
  terrainCenter_ = 0.5f * (lo + hi);
  // The ground is square, so the longer side decides, with bed and ramp added at both ends: 500 m
  // with a 14 m bed needs 500 + 2 * 59 = 618.
  float span = std::max(hi.x - lo.x, hi.y - lo.y) + 2.0f * (bedHalfWidth_ + kBedRamp);
  if (span > data_.terrainSize)
    throw DataError(fmt::format("{}: the route spans {:.0f} m; terrain_size must be at least {:.0f}", file,
                                std::max(hi.x - lo.x, hi.y - lo.y), span));
}

}  // namespace gr
