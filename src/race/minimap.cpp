#include "race/minimap.hpp"

#include <algorithm>
#include <limits>

#include "cars/siren.hpp"
#include "platform/game_time.hpp"
#include "platform/map_widget.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {

void Minimap::Start() { Build(); }

bool Minimap::Build() {
  auto* widget = Owner().GetComponent<MapWidget>();
  RaceManager* rm = RaceManager::RaceManagerObject.Get();
  SceneObject* wp = rm ? rm->Waypoints.Get() : nullptr;
  auto* route = wp ? wp->GetComponent<WaypointRoute>() : nullptr;
  if (!widget || !route || route->Samples().empty()) return false;
  float aspect = 1.0f;
  if (auto* r = Owner().GetComponent<UiRect>(); r && r->size.y > 0.0f) aspect = r->size.x / r->size.y;
  projection_ = MinimapProjection::Fit(route->Samples(), aspect);
  widget->outline.clear();
  const auto& samples = route->Samples();
  size_t stride = std::max<size_t>(1, samples.size() / 160);  // a few hundred points is plenty
  for (size_t i = 0; i < samples.size(); i += stride)
    widget->outline.push_back(projection_.ToMap(samples[i]));
  if (police.empty()) {
    std::vector<Siren*> sirens;
    for (auto* root : GetScene().Roots()) root->GetComponentsInChildren<Siren>(sirens);
    for (auto* s : sirens) police.emplace_back(&s->Owner());
  }
  built_ = true;
  return true;
}

void Minimap::Update() {
  if (!built_ && !Build()) return;
  if (period > 1 && Time().frameCount % period != 0) return;
  auto* widget = Owner().GetComponent<MapWidget>();
  RaceManager* rm = RaceManager::RaceManagerObject.Get();
  if (!widget || !rm) return;
  widget->dots.clear();
  for (auto& ref : rm->Opponents)
    if (SceneObject* car = ref.Get())
      widget->dots.push_back({projection_.ToMap(car->Position()), {0.95f, 0.3f, 0.2f, 1}, 4.0f});
  for (auto& ref : police)
    if (SceneObject* car = ref.Get())
      widget->dots.push_back({projection_.ToMap(car->Position()), {0.2f, 0.45f, 1.0f, 1}, 4.5f});
  if (SceneObject* p = rm->Player.Get())
    widget->dots.push_back({projection_.ToMap(p->Position()), {1.0f, 0.9f, 0.1f, 1}, 6.5f});
}

}  // namespace gr
