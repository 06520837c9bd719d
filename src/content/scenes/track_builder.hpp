// The track scenes: each is built from its data file (assets/tracks/<Scene>.track) into ground,
// road, barriers, scenery, the route and grid, the race screen, the camera, and the race
// controller on "World" with every reference wired.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/geometry/track_geometry.hpp"
#include "content/geometry/track_road.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace gr {

class Engine;
class RaceManager;

/// The eight track scenes' names, in the order of the Track enumeration.
const std::vector<std::string>& TrackSceneNames();

/// The scene name of a track ("SceneDesert" for Track::Desert).
std::string TrackSceneName(Track track);

/// Reads assets/tracks/<sceneName>.track and works out its geometry; throws DataError.
std::shared_ptr<const TrackGeometry> LoadTrackGeometry(const std::string& sceneName);

/// What a track's scenes are built from: its geometry and the meshes made from it, made once and
/// shared by every visit of the scene.
struct TrackAssets {
  std::shared_ptr<const TrackGeometry> geometry;
  RoadBuild road;
  TerrainBuild terrain;
  /// The scenery, merged into one mesh per patch of ground (empty patches left out).
  std::vector<MeshPtr> scenery;
  std::vector<MaterialPtr> propMaterials;
  size_t propCount = 0;
};

std::shared_ptr<const TrackAssets> MakeTrackAssets(std::shared_ptr<const TrackGeometry> geometry);

/// Builds a track scene into `scene`.
void BuildTrackScene(Scene& scene, const TrackAssets& assets);

/// Registers the eight track scenes. A track whose file is bad is left out with a warning naming
/// the file and the fault; the others still load.
void RegisterTrackScenes(Engine& engine);

/// The race controller of a built track scene (on "World"), or nullptr.
RaceManager* FindRaceManager(Scene& scene);

}  // namespace gr
