// The track scene's effects: tyre smoke, dust, snow spray and tyre marks driven by TrackEffects
// over the track's own ground, the start lights on the gantry, and the camera's shake on a hard
// hit. All of it only draws; a headless race runs as it would without it.
#pragma once

#include <memory>

namespace gr {

class Scene;
class SceneObject;
class TrackGeometry;

/// Adds the effects to a track scene: `gantry` carries the start lights, `cameraRig` the shake.
void AddTrackEffects(Scene& s, std::shared_ptr<const TrackGeometry> geometry, SceneObject* gantry,
                     SceneObject* cameraRig);

}  // namespace gr
