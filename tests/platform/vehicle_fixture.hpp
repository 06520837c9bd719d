// A tiny headless world for the physics and vehicle tests (and the physics benchmark): a flat
// ground, a closed test loop of a few hundred metres with a mix of corners, and cars built from
// the vehicle kit the way the car templates are.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr::test {

/// The test loop (x, z), driven in this order: a long straight, a right-hander, an S, a hairpin,
/// a fast sweep and a last bend back to the start. About 500 m.
inline std::vector<Vec3> TestLoopPoints() {
  return {{0, 0, 0},     {0, 0, 80},   {15, 0, 115}, {50, 0, 125}, {90, 0, 110}, {120, 0, 120},
          {150, 0, 100}, {150, 0, 60}, {120, 0, 40}, {110, 0, 0},  {80, 0, -30}, {30, 0, -35}};
}

/// Half the width of the road along the test loop.
inline constexpr float kRoadHalfWidth = 6.0f;

class VehicleWorld {
 public:
  explicit VehicleWorld(uint64_t seed = 1) : engine_(Options(seed)) {
    engine_.RegisterScene("VehicleTest", [](Scene&) {});
    engine_.LoadSceneNow("VehicleTest");
    scene_ = engine_.CurrentScene();
  }

  Engine& GetEngine() { return engine_; }
  Scene& GetScene() { return *scene_; }
  PhysicsWorld& Physics() { return scene_->System<PhysicsWorld>(); }

  /// A flat square of ground at y = 0, as two triangles of a static mesh collider.
  SceneObject* AddGround(float halfSize = 2000.0f) {
    SceneObject* g = scene_->CreateObject("Ground");
    const float h = halfSize;
    g->AddComponent<MeshCollider>(std::vector<Vec3>{{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                  std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
    return g;
  }

  /// The route object "Waypoints" with one child per point.
  WaypointRoute* AddRoute(const std::vector<Vec3>& points = TestLoopPoints()) {
    SceneObject* w = scene_->CreateObject("Waypoints");
    for (size_t i = 0; i < points.size(); ++i)
      scene_->CreateObject("Waypoint" + std::to_string(i), w)->SetPosition(points[i]);
    route_ = w->AddComponent<WaypointRoute>();
    route_->roadHalfWidth = kRoadHalfWidth;
    return route_;
  }

  struct Car {
    SceneObject* object = nullptr;
    RigidBody* body = nullptr;
    VehicleDrive* drive = nullptr;
    AiDriver* ai = nullptr;
    RouteTracker* tracker = nullptr;
  };

  /// A car as the templates build one: body, drive, and (with a route) an AI driver steering at its
  /// tracker's look-ahead target. The AI is off unless `aiOn`.
  Car AddCar(const std::string& name, const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0),
             const VehicleTuning& tuning = VehicleTuning{}, bool aiOn = false) {
    Car c;
    c.object = scene_->CreateObject(name);
    c.object->SetPositionAndRotation(position, rotation);
    c.body = c.object->AddComponent<RigidBody>();
    c.drive = c.object->AddComponent<VehicleDrive>(tuning);
    if (route_) {
      c.ai = c.object->AddComponent<AiDriver>();
      c.ai->SetEnabled(aiOn);
      c.tracker = c.object->AddComponent<RouteTracker>();
      c.tracker->SetRoute(route_);
    }
    return c;
  }

  /// A car on the route's start, facing along it.
  Car AddCarOnRoute(const std::string& name, float distance = 0.0f, float sideOffset = 0.0f,
                    const VehicleTuning& tuning = VehicleTuning{}, bool aiOn = true) {
    const RoutePoint p = route_->PointAt(distance);
    const Vec3 side = glm::normalize(glm::cross(kWorldUp, p.direction));
    return AddCar(name, p.position + side * sideOffset, LookRotation(p.direction), tuning, aiOn);
  }

  void Run(int64_t frames) { engine_.RunFrames(frames); }
  WaypointRoute* Route() const { return route_; }

 private:
  static EngineOptions Options(uint64_t seed) {
    EngineOptions o;
    o.headless = true;
    o.seed = seed;
    o.settingsPath = ":memory:";
    return o;
  }

  Engine engine_;
  Scene* scene_ = nullptr;
  WaypointRoute* route_ = nullptr;
};

}  // namespace gr::test
