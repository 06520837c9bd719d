#include "platform/vehicle/route_tracker.hpp"

#include <cmath>

#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/sibling.hpp"

namespace gr {
namespace {
// The progress window: a frame moves a car a metre or so at racing speed (more at a raised time
// scale, hence the speed term); backwards covers reversing out of trouble.
constexpr float kSearchBack = 6.0f;
constexpr float kSearchAhead = 12.0f;
// Further than this from the windowed point, the car was moved elsewhere: look over the whole loop.
constexpr float kLostDistance = 30.0f;
}  // namespace

void RouteTracker::SetRoute(WaypointRoute* route) {
  route_ = route;
  placed_ = false;
}

RoutePoint RouteTracker::ProgressPoint() const {
  const WaypointRoute* r = route_.Get();
  if (r && r->Length() > 0.0f) return r->PointAt(progress_);
  return {Owner().Position(), Owner().Forward()};
}

void RouteTracker::Start() {
  // The car may have been renamed since it was made: its name now is the one that counts.
  if (!target) target = GetScene().CreateObject(Owner().Name() + " Waypoint Target");
  Track();
}

void RouteTracker::LateUpdate() { Track(); }

void RouteTracker::Track() {
  const WaypointRoute* r = route_.Get();
  if (!r || !(r->Length() > 0.0f)) return;
  const Vec3 pos = Owner().Position();
  float speed = 0.0f;
  if (const RigidBody* rb = Sibling(body_, Owner())) speed = glm::length(rb->Velocity());

  if (!placed_) {
    progress_ = r->NearestDistance(pos);
    placed_ = true;
  } else {
    const float d = r->NearestDistance(pos, progress_, kSearchBack, kSearchAhead + 0.25f * speed);
    if (glm::length(r->PointAt(d).position - pos) > kLostDistance) {
      // Teleported far along the loop: take the nearest point anywhere, counted on from this lap.
      const float anywhere = r->NearestDistance(pos);
      if (glm::length(r->PointAt(anywhere).position - pos) < 0.5f * kLostDistance) {
        const float len = r->Length();
        progress_ = anywhere + len * std::floor((progress_ - anywhere) / len + 0.5f);
      } else {
        progress_ = d;
      }
    } else {
      progress_ = d;
    }
  }
  if (SceneObject* t = target.Get()) {
    const RoutePoint p = r->PointAt(progress_ + LookAhead(speed));
    t->SetPosition(p.position);
    t->SetRotation(LookRotation(p.direction));
  }
}

}  // namespace gr
