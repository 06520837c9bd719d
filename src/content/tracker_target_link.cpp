#include "content/tracker_target_link.hpp"

#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"

namespace gr {

void TrackerTargetLink::Update() {
  if (linked) return;
  auto* ai = gameObject().GetComponent<AiDriver>();
  auto* tracker = gameObject().GetComponent<RouteTracker>();
  if (!ai || !tracker || ai->Target()) {
    linked = true;
    return;
  }
  // The tracker makes its target at its own start, which may come after ours.
  if (SceneObject* target = tracker->target.Get()) {
    ai->SetTarget(target);
    linked = true;
  }
}

}  // namespace gr
