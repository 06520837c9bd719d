// Placeholder vehicle kit until the physics-backed one lands.
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"

namespace gr {
struct VehicleDrive::Impl {};
VehicleDrive::VehicleDrive() = default;
VehicleDrive::VehicleDrive(VehicleTuning t) : tuning(t) {}
VehicleDrive::~VehicleDrive() = default;
// Records the four inputs exactly as given, without clamping them to the ranges the header names;
// the getters hand the same values back.
void VehicleDrive::Move(float s, float a, float f, float h) { steer_ = s, accel_ = a, brake_ = f, handbrake_ = h; }
float VehicleDrive::CurrentSpeed() const {
  auto* rb = Owner().GetComponent<RigidBody>();
  return rb ? glm::length(rb->Velocity()) * 2.2369363f : 0.0f;
}
float VehicleDrive::ForwardSpeed() const { return 0.0f; }
Vec3 VehicleDrive::WheelPosition(int) const { return Owner().Position(); }
Quat VehicleDrive::WheelRotation(int) const { return Owner().Rotation(); }
bool VehicleDrive::WheelOnGround(int) const { return true; }
float VehicleDrive::SkidAmount() const { return 0.0f; }
void VehicleDrive::Start() {}
void VehicleDrive::OnDestroy() {}

void WaypointRoute::Rebuild() { built_ = false; }
void WaypointRoute::EnsureBuilt() const {}
float WaypointRoute::Length() const { return 0.0f; }
RoutePoint WaypointRoute::PointAt(float) const { return {}; }
// Handing back `from` keeps the result inside the caller's window, but progress along the route
// does not advance: from = 12 gives 12 wherever the position lies.
float WaypointRoute::NearestDistance(const Vec3&, float from, float, float) const { return from; }
float WaypointRoute::NearestDistance(const Vec3&) const { return 0.0f; }
void WaypointRoute::Start() {}

void RouteTracker::SetRoute(WaypointRoute* r) { route_ = r; }
// Uses the owner's own position and heading and does not touch route_, so it also works with no
// route set.
RoutePoint RouteTracker::ProgressPoint() const { return {Owner().Position(), Owner().Forward()}; }
void RouteTracker::Start() {
  // A target assigned before Start is kept; otherwise a new scene object named after the owner
  // takes its place.
  if (!target) {
    SceneObject* t = GetScene().CreateObject(Owner().Name() + " Waypoint Target");
    target = t;
  }
}
void RouteTracker::Update() {}

void AiDriver::Update() {}
void UserDriver::Update() {}
// Raises `snap` on each call, even when `t` is the target already set.
void FollowCamera::SetTarget(SceneObject* t) { target_ = t; snap = true; }
void FollowCamera::LateUpdate() {}
}  // namespace gr
