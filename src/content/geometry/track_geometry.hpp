// TrackGeometry: the shapes a track's data makes — the route as a smooth closed curve sampled every
// metre with the road's height along it, the ground's height everywhere, the starting grid — and
// the checks that a route can be raced (no bend tighter than the barriers allow, no part of the
// road running into another).
#pragma once

#include <vector>

#include "content/data/track_data.hpp"
#include "platform/math.hpp"

namespace gr {

struct RouteSample {
  Vec3 position{0.0f};  // on the road's surface
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 right{1.0f, 0.0f, 0.0f};
  float distance = 0.0f;  // along the route from the first control point
};

struct GridSlot {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  float lateral = 0.0f;   // from the road's centre line, + right
  float distance = 0.0f;  // along the route
};

class TrackGeometry {
 public:
  /// Builds the curve and heights; throws DataError (naming the track file) when the route cannot
  /// be raced: a bend too tight for the barriers, or the road passing too close to itself.
  explicit TrackGeometry(TrackData data);

  const TrackData& Data() const { return data_; }
  float Length() const { return length_; }
  /// Samples a metre apart (about), in driving order; the loop closes from the last to the first.
  const std::vector<RouteSample>& Samples() const { return samples_; }
  /// The route at `distance` (wrapping round the loop), interpolated between samples.
  RouteSample At(float distance) const;
  /// Where the start line stands along the route.
  float StartDistance() const { return startDistance_; }
  /// Slots of the grid, two abreast behind the start line, slot 0 in front.
  std::vector<GridSlot> Grid() const;

  /// The ground as the hills and rims make it.
  float NaturalHeight(float x, float z) const;
  /// The ground as built: the natural ground let down into a bed under the road near the route.
  float GroundHeight(float x, float z) const;

  struct Nearest {
    float lateral = 1e9f;  // horizontal distance to the centre line
    int sample = -1;       // the nearest sample, -1 when none lies within the search range
  };
  /// The route sample nearest to (x, z), searched within `range` metres.
  Nearest NearestRoute(float x, float z, float range) const;

  /// Smallest radius of the centre line's bends, metres.
  float MinimumRadius() const { return minRadius_; }
  /// Smallest distance between two parts of the road that are not neighbours along the route.
  float MinimumSeparation() const { return minSeparation_; }
  /// Centre of the square of ground (the middle of the route's extent), as (x, z).
  Vec2 TerrainCenter() const { return terrainCenter_; }
  /// Horizontal distance from the centre line within which the ground lies flat under the road.
  float BedHalfWidth() const { return bedHalfWidth_; }

 private:
  void BuildCurve();
  void BuildHeights();
  void BuildBuckets();
  void Check();

  TrackData data_;
  std::vector<RouteSample> samples_;
  float length_ = 0.0f;
  float startDistance_ = 0.0f;
  float minRadius_ = 0.0f;
  float minSeparation_ = 0.0f;
  float bedHalfWidth_ = 0.0f;
  Vec2 terrainCenter_{0.0f};
  // Samples bucketed on a square grid for the nearest-route searches.
  float bucketSize_ = 16.0f;
  Vec2 bucketOrigin_{0.0f};
  int bucketsX_ = 0, bucketsZ_ = 0;
  std::vector<std::vector<int>> buckets_;
};

}  // namespace gr
