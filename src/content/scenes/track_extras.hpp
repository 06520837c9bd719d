// Hooks through which a track scene gets its extra cars: police pursuers and cars entering at
// respawn points. The track builder calls both after the race is wired, before the scene starts.
#pragma once

#include <array>

#include "platform/scene.hpp"

namespace gr {

class RaceManager;
class SceneObject;
class TrackGeometry;
struct TrackData;

/// What a track scene offers its extra cars.
struct TrackContext {
  const TrackData& data;
  /// The route: its sampled centre line, the grid, the ground height anywhere.
  const TrackGeometry& geometry;
  /// The object "Waypoints" with the track's WaypointRoute and its waypoint children.
  SceneObject* waypoints = nullptr;
  /// The race controller on "World" (its Pursuits list is the scene's to fill).
  RaceManager* race = nullptr;
  /// Race templates, in the race controller's order (Vaz21099, Vaz2107, VazNiva, Vaz2108, Uaz469).
  const std::array<Template, 5>& raceTemplates;
  /// Templates of cars that only drive the route (no lap counter), same order.
  const std::array<Template, 5>& trafficTemplates;
  /// A Vaz2107 with a police light bar ("SirenLights": slot 3 blue, slot 4 red), no lap counter.
  const Template& policeTemplate;
};

/// Adds the scene's police pursuers (with their route target "WaypointTargetObjectPursuit2107").
void AddPursuers(Scene& scene, const TrackContext& context);
/// Adds the scene's respawn-point cars.
void AddRespawnPoints(Scene& scene, const TrackContext& context);

}  // namespace gr
