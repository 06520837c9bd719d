// RaceManager's button handlers: pause toggle, resume, exit and respawn.
#include <fmt/format.h>

#include "ads/ads.hpp"
#include "ads/top_banner_ads.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "race/race_manager.hpp"

namespace gr {

namespace {
// A handle that yields no object is skipped, so the handlers still work when a panel is absent.
void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

// The engine's time scale is itself the pause state: exactly 1 means running, and any other value
// is taken as paused and set back to 1. Once the race has results, their panel gives way to the
// menu and returns on resuming.
void RaceManager::OnClickMenu() {
  Engine& engine = GetEngine();
  Log::Write("OnClickMenu");
  Log::Write(fmt::format("{}", engine.TimeScale()));
  if (engine.TimeScale() == 1.0f) {
    engine.SetTimeScale(0.0f);
    SetShown(MenuPanel, true);
    SetShown(RaceResults, false);
  } else {
    engine.SetTimeScale(1.0f);
    SetShown(MenuPanel, false);
    if (Results) SetShown(RaceResults, true);
  }
}

void RaceManager::OnClickResume() {
  GetEngine().SetTimeScale(1.0f);
  SetShown(MenuPanel, false);
  if (Results) SetShown(RaceResults, true);
}

void RaceManager::OnClickExit() {
  Engine& engine = GetEngine();
  engine.SetTimeScale(1.0f);  // the menu must not start paused
  Ads::HideResultsMenuBanner();
  Ads::TryToShowFullScreenAds();
  TopBannerAds::RequestFullScreen();
  engine.LoadScene("SceneMainMenu");
}

// Without a player or its route tracker nothing moves; a missing rigid body only skips the
// kinematic switch.
void RaceManager::OnClickRespawn() {
  SceneObject* player = Player.Get();
  if (!player) return;
  auto* tracker = player->GetComponent<RouteTracker>();
  if (!tracker) return;
  auto* body = player->GetComponent<RigidBody>();
  // Kinematic while moved by hand, so physics does not fight the move.
  if (body) body->SetKinematic(true);
  const RoutePoint point = tracker->ProgressPoint();
  // Raised two units above the route point, so the car comes down onto the road instead of
  // starting in it.
  player->SetPosition(point.position + Vec3(0.0f, 2.0f, 0.0f));
  player->SetRotation(LookRotation(point.direction));
  if (body) body->SetKinematic(false);
}

}  // namespace gr
