// CarRadar: every car of a scene as the AI drivers see it: where it is along its route and across
// the road, which way it points and how fast it goes. Each VehicleDrive signs itself in when it
// starts and out when it goes; the picture is taken once a frame, on the first look, so every
// driver of that frame sees the same one (the cars as the last physics step left them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"

namespace gr {

class VehicleDrive;
class RouteTracker;
class RigidBody;
class WaypointRoute;

struct RadarBlip {
  const VehicleDrive* drive = nullptr;
  Vec3 position{0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  Vec3 velocity{0.0f};
  /// The route its tracker follows (nullptr: none), the distance along it (counted on lap after
  /// lap, as the tracker counts), its offset across the road from the route's curve (m, + right)
  /// and its speed along the route (m/s).
  const WaypointRoute* route = nullptr;
  float progress = 0.0f;
  float lateral = 0.0f;
  float routeSpeed = 0.0f;
  /// Half the chassis' length and width, m.
  float halfLength = 2.1f;
  float halfWidth = 0.85f;
};

class CarRadar final : public SceneSystem {
 public:
  explicit CarRadar(Scene&) {}
  void Step(Scene&, const GameTime&) override {}

  void Add(VehicleDrive& drive);
  void Remove(const VehicleDrive& drive);
  /// The cars as they are this frame (`frame`: the running frame count).
  const std::vector<RadarBlip>& Look(int64_t frame);

 private:
  struct Entry {
    VehicleDrive* drive;
    Ref<RouteTracker> tracker;
    Ref<RigidBody> body;
  };
  std::vector<Entry> entries_;
  std::vector<RadarBlip> blips_;
  int64_t frame_ = -1;
};

}  // namespace gr
