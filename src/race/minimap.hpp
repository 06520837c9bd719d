// Minimap: the circuit's outline from the route and a dot per car (the player's highlighted,
// police in blue), written into the MapWidget on the same object every few frames.
#pragma once

#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

/// Maps the ground plane (x, z) into a map rectangle 0..1 with the circuit's aspect kept:
/// world +x goes right, world +z goes up the map.
struct MinimapProjection {
  Vec2 center{0.0f};
  float scale = 1.0f;   // map units per world unit
  float aspect = 1.0f;  // width / height of the map rectangle in pixels
  /// Fits `points` (world) inside the rectangle with `margin` (0..0.5) left free on every side.
  static MinimapProjection Fit(const std::vector<Vec3>& points, float aspect, float margin = 0.06f);
  Vec2 ToMap(const Vec3& world) const;
};

class Minimap : public Component {
 public:
  /// Extra cars to show as police (blue); the race's own cars come from the race controller.
  std::vector<Ref<SceneObject>> police;
  /// Refresh period in frames: the dots need not move every frame.
  int period = 3;

  void Start() override;
  void Update() override;

 private:
  bool Build();
  MinimapProjection projection_;
  bool built_ = false;
};

}  // namespace gr
