/*
 * Keeps a list of registered cars and turns it into one snapshot per frame, placing each car along
 * and across its route. The first Look of a frame rebuilds the snapshot; later calls with the same
 * frame number share it, so cars moved in between still show their earlier positions. Add and
 * Remove force a rebuild.
 */
#include "platform/vehicle/car_radar.hpp"

#include <algorithm>

#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/racing_line.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/sibling.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {

void CarRadar::Add(VehicleDrive& drive) {
  for (const Entry& e : entries_)
    if (e.drive == &drive) return;
  entries_.push_back({&drive, {}, {}});
  // Drops the cached snapshot, so a Look later in the same frame includes the new car.
  frame_ = -1;
}

void CarRadar::Remove(const VehicleDrive& drive) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.drive == &drive; }),
      entries_.end());
  frame_ = -1;
}

const std::vector<RadarBlip>& CarRadar::Look(int64_t frame) {
  if (frame == frame_) return blips_;
  frame_ = frame;
  // Blip i belongs to entry i. The buffer is reused, so pointers into it hold only until the next
  // rebuild.
  blips_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const SceneObject& car = e.drive->Owner();
    RadarBlip& b = blips_[i];
    b.drive = e.drive;
    b.position = car.Position();
    b.forward = car.Forward();
    const RigidBody* body = Sibling(e.body, car);
    b.velocity = body ? body->Velocity() : Vec3(0.0f);
    b.halfLength = e.drive->tuning.halfExtents.z;
    b.halfWidth = e.drive->tuning.halfExtents.x;
    b.route = nullptr;
    const RouteTracker* tracker = Sibling(e.tracker, car);
    const WaypointRoute* route = tracker ? tracker->Route() : nullptr;
    // Also rejects a NaN length. The route fields below may then hold an earlier frame's values,
    // so readers must check route first.
    if (!route || !(route->Length() > 0.0f)) continue;
    b.route = route;
    b.progress = tracker->Progress();
    const RoutePoint p = route->PointAt(b.progress);
    // Signed metres from the route's centre: 2 m to the right gives +2.
    b.lateral = glm::dot(b.position - p.position, RouteRight(p.direction));
    b.routeSpeed = glm::dot(b.velocity, p.direction);
  }
  return blips_;
}

}  // namespace gr
