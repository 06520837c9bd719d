// TrackData: one track as its data file describes it (assets/tracks/<Scene>.track), and the loader.
//
// The file is a list of "key values..." lines ('#' starts a comment). Keys:
//
//   scene NAME                  scene name, e.g. SceneDesert (required)
//   track MEMBER                the Track member, e.g. Desert (required)
//   title TEXT...               the track's label, an English dictionary key, e.g. Wild desert
//   point X Z                   a route control point; at least 4, in driving order. The route is a
//                               smooth closed curve through them and must run round lap_center
//                               anticlockwise seen from above (from +X towards +Z), once.
//   lap_center X Z              centre of the lap count; must lie inside the route (required)
//   start INDEX                 control point at which the start line stands (default 0)
//   road_width M                asphalt width (8..30, default 13)
//   kerb_width M                kerbs on both edges (0..3, default 1)
//   shoulder M                  run-off between kerb and barrier (0.5..15, default 2.5)
//   barrier KIND [HEIGHT]       concrete | tyres | rail | fence | snow; height 0.5..3 m (default 1.1)
//   grid_slots N                starting grid slots, two abreast (12..40, default 16)
//   grid_row_spacing M          distance between grid rows (5..20, default 8)
//   grid_first_row M            first row's distance behind the start line (2..40, default 8)
//   terrain_size M              side of the square of ground (400..6000, default 1600)
//   terrain_cells N             ground grid cells per side (8..200, default 64)
//   base_height M               ground height before the hills (default 0)
//   hill AMP WX WZ [PX PZ]      adds AMP*sin(2*pi*x/WX + PX)*cos(2*pi*z/WZ + PZ) to the ground
//   rim HEIGHT RADIUS WIDTH     ground rises (or, negative, falls) by HEIGHT beyond RADIUS from the
//                               lap centre, over WIDTH metres: mountains round a valley, a plateau's edge
//   road_smoothing M            the road's height is the ground's, averaged over M metres (10..400, default
//   90) sky_top R G B, sky_horizon R G B, ground R G B, ambient R G B, sun_colour R G B sun_direction X Y Z
//   direction the light travels (Y must be negative) fog R G B DENSITY           exponential fog per metre
//   (0..0.05) terrain TEXTURE R G B       ground texture (grass, sand, snow, dirt, rock, gravel, concrete,
//                               asphalt) and its tint (0..2 per channel: the texture is multiplied)
//   shoulder_surface TEXTURE R G B
//   road_colour R G B           tint of the asphalt
//   foliage R G B               colour of the leaves of the trees and bushes
//   prop KIND COUNT MIN MAX [SMIN SMAX]
//                               COUNT props of KIND between MIN and MAX metres from the road's
//                               edge, scaled SMIN..SMAX (default 0.8..1.25). Kinds: tree, birch,
//                               pine, fir, snowfir, cactus, rock, bush, house, tower, haystack,
//                               sunflower, lamp, dune
//   prop_seed N                 seed of the scenery layout (the same file always looks the same)
//
// A bad file raises DataError naming the file, the line and what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace gr {

struct HillSpec {
  float amplitude = 0.0f, wavelengthX = 100.0f, wavelengthZ = 100.0f, phaseX = 0.0f, phaseZ = 0.0f;
};

struct RimSpec {
  float height = 0.0f, radius = 500.0f, width = 100.0f;
};

struct PropSpec {
  std::string kind;
  int count = 0;
  float minDistance = 5.0f, maxDistance = 200.0f;
  float scaleMin = 0.8f, scaleMax = 1.25f;
};

struct SurfaceSpec {
  std::string texture;
  Color tint{1, 1, 1, 1};
};

struct TrackData {
  /// The file it came from (for messages).
  std::string sourceFile;
  std::string scene;
  Track track = Track::RodnyeProstory;
  std::string title;
  std::vector<Vec2> points;  // (x, z)
  Vec2 lapCenter{0.0f};
  int start = 0;
  float roadWidth = 13.0f, kerbWidth = 1.0f, shoulder = 2.5f;
  std::string barrier = "concrete";
  float barrierHeight = 1.1f;
  int gridSlots = 16;
  float gridRowSpacing = 8.0f, gridFirstRow = 8.0f;
  float terrainSize = 1600.0f;
  int terrainCells = 64;
  float baseHeight = 0.0f;
  std::vector<HillSpec> hills;
  std::vector<RimSpec> rims;
  float roadSmoothing = 90.0f;
  SceneEnvironment environment;
  SurfaceSpec terrain{"grass", {1, 1, 1, 1}};
  SurfaceSpec shoulderSurface{"gravel", {1, 1, 1, 1}};
  Color roadColour{1, 1, 1, 1};
  Color foliage{0.30f, 0.55f, 0.22f, 1.0f};
  std::vector<PropSpec> props;
  uint64_t propSeed = 1;

  /// Half the distance between the barriers' inner faces.
  float BarrierOffset() const { return roadWidth * 0.5f + kerbWidth + shoulder; }
};

/// The prop kinds a track file may name.
const std::vector<std::string>& PropKinds();

/// The Track member named exactly `name` ("Desert", ...); throws std::out_of_range otherwise.
Track TrackByName(std::string_view name);
const std::string& TrackName(Track track);

/// Parses a track file's text; `fileName` labels the messages. Checks every value and the
/// route's shape as written (enough points, the lap centre inside, the counting direction).
TrackData ParseTrackData(std::string_view text, const std::string& fileName);
/// Reads and parses assets/tracks/<fileName>.
TrackData LoadTrackData(const std::string& path);

/// The directory the game's track files live in.
std::string TrackAssetDir();

}  // namespace gr
