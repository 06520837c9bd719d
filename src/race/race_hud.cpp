#include "race/race_hud.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "cars/pursuit.hpp"
#include "cars/siren.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/map_widget.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "race/best_times.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {

namespace {
// Null both when the handle yields no object and when the object has no label, so callers need one
// check for either case.
TextLabel* LabelOf(const Ref<SceneObject>& object) {
  SceneObject* o = object.Get();
  return o ? o->GetComponent<TextLabel>() : nullptr;
}

LapCounter* CounterOf(const Ref<SceneObject>& car) {
  SceneObject* o = car.Get();
  return o ? o->GetComponent<LapCounter>() : nullptr;
}
}  // namespace

// The controller set on this component wins over the static one. The result may be null, and
// LateUpdate then does nothing that frame.
RaceManager* RaceHud::Controller() const {
  if (RaceManager* race = Race.Get()) return race;
  return RaceManager::RaceManagerObject.Get();
}

void RaceHud::Start() {
  // Through a handle: a button that outlives this component must not call into a dead one.
  Ref<RaceHud> self(this);
  for (const Ref<SceneObject>* object : {&ButtonRestart, &ButtonRestartResults}) {
    SceneObject* o = object->Get();
    if (Button* button = o ? o->GetComponent<Button>() : nullptr)
      button->AddListener([self] {
        if (RaceHud* hud = self.Get()) hud->OnClickRestart();
      });
  }
  // Hidden until ShowResultsExtras knows whether any result is an estimate.
  if (SceneObject* o = EstimateFootnote.Get()) o->SetActive(false);
}

void RaceHud::LateUpdate() {
  RaceManager* race = Controller();
  if (!race) return;
  if (!lapTimes.Started() && race->StartTime) {
    // Two clocks are marked in the same frame: the race's own start time for the laps, and
    // unscaled game time for the later check in AgreesWithGameTime.
    lapTimes.Begin(*race->StartTime);
    startGameSeconds = Time().unscaledTime;
  }
  UpdateLapTimer(*race);
  // Runs once, as ShowResultsExtras sets the flag first thing. It follows the lap timer's update
  // because it hides that label.
  if (!resultsShown && RaceManager::Results) ShowResultsExtras(*race);
  UpdateMinimap(*race);
  UpdatePursuitWarning(*race);
}

// The warning shows while at least one pursuit car has the player as its target and is nearer than
// PursuitWarningRange. Once there are results it is switched off.
void RaceHud::UpdatePursuitWarning(RaceManager& race) {
  SceneObject* warning = PursuitWarning.Get();
  if (!warning) return;
  const SceneObject* player = race.Player.Get();
  bool chased = false;
  if (player && !RaceManager::Results)
    for (const Ref<SceneObject>& ref : race.Pursuits) {
      const SceneObject* police = ref.Get();
      const Pursuit* pursuit = police ? police->GetComponent<Pursuit>() : nullptr;
      if (pursuit && pursuit->Target.Get() == player &&
          glm::distance(police->Position(), player->Position()) < PursuitWarningRange)
        chased = true;
    }
  if (warning->ActiveSelf() != chased) warning->SetActive(chased);
  if (!chased) return;
  // A pulse twice a second, on game time: it stands still while paused.
  if (Image* image = warning->GetComponent<Image>()) {
    // The phase runs from 0 to 2 and its distance from 1 folds that into a triangle wave: alpha is
    // 0.9 at 0 s, 0.55 at 0.5 s and 0.9 again at 1 s.
    const float phase = static_cast<float>(std::fmod(Time().time * 2.0, 2.0));
    image->color.w = 0.55f + 0.35f * std::fabs(phase - 1.0f);
  }
}

void RaceHud::UpdateLapTimer(RaceManager& race) {
  LapCounter* counter = CounterOf(race.Player);
  if (!counter) return;
  // Laps the player has swept so far; a finished car's timer stops at its finish.
  const float swept = std::floor(counter->TrackedPathAngle / 360.0f);
  // Kept within 0 and LapsToDo: rolling backwards from the start makes the angle negative, and a
  // long last frame can sweep past the end. With two laps to do, 800 degrees gives 2, and 1100
  // degrees gives 3, cut to 2.
  const int laps = swept > 0.0f ? static_cast<int>(std::min(swept, counter->LapsToDo)) : 0;
  const WallTime at = counter->EndTime ? *counter->EndTime : GetEngine().Clock().Now();
  lapTimes.Update(at, laps);
  TextLabel* label = LabelOf(LapTimerText);
  if (!label) return;
  if (!lapTimes.Started()) {
    label->text.clear();
    return;
  }
  const std::string current = VisibleCounterCell::FormatRaceTime(lapTimes.Current(at));
  const auto best = lapTimes.Best();
  label->text = fmt::format("{0} {1}\n{2} {3}", Localizer::GetTranslation("Lap time"), current,
                            Localizer::GetTranslation("Best lap"),
                            best ? VisibleCounterCell::FormatRaceTime(*best) : std::string("--:--.---"));
}

void RaceHud::ShowResultsExtras(RaceManager& race) {
  resultsShown = true;
  // The lap timer goes with the other driving read-outs.
  if (SceneObject* o = LapTimerText.Get()) o->SetActive(false);
  const auto& estimated = RaceManager::ResultEstimated;
  if (SceneObject* o = EstimateFootnote.Get())
    o->SetActive(std::find(estimated.begin(), estimated.end(), true) != estimated.end());
  LapCounter* counter = CounterOf(race.Player);
  std::optional<Duration> playerTime;
  // Stays absent when the player has not finished, so an estimated time cannot become a best time.
  if (counter && counter->EndTime && race.StartTime) playerTime = *counter->EndTime - *race.StartTime;
  if (playerTime && !AgreesWithGameTime(*playerTime)) {
    Log::Warn(
        fmt::format("the race took {:.3f} s of game time but its clock says {:.3f} s; its time is not "
                    "kept as a best time",
                    startGameSeconds ? Time().unscaledTime - *startGameSeconds : 0.0, Seconds(*playerTime)));
    // With the time dropped, ShowBestTime records nothing but still shows the stored best.
    playerTime.reset();
  }
  ShowBestTime(playerTime);
}

// The tolerance is one frame plus a millisecond. At a frame length of 0.016 s, a race time of
// 90.000 s agrees with 90.016 s of game time, but not with 90.100 s.
bool RaceHud::AgreesWithGameTime(Duration raceTime) const {
  if (!startGameSeconds) return false;  // the start went unseen: nothing to check the time against
  const double game = Time().unscaledTime - *startGameSeconds;
  // The clocks advance by the same frame lengths; the HUD may see the finish a frame after it was
  // taken, and the clock rounds to the microsecond.
  return std::fabs(Seconds(raceTime) - game) <= Time().unscaledDeltaTime + 0.001;
}

// Shows the new-best text if the time was recorded, else the best already stored, else nothing. An
// absent time skips the recording only.
void RaceHud::ShowBestTime(const std::optional<Duration>& playerTime) {
  newBestTime = false;
  TextLabel* label = LabelOf(BestTimeText);
  if (!label) return;  // a scene without the read-out keeps no records either
  SettingsStore& store = GetEngine().Settings();
  const std::string& scene = GetScene().Name();
  const std::optional<Duration> before = BestTimes::Get(store, scene, RaceManager::LapCount);
  if (playerTime) newBestTime = BestTimes::Record(store, scene, RaceManager::LapCount, *playerTime);
  if (newBestTime) {
    label->text = Localizer::GetTranslation("New best!");
  } else if (before) {
    label->text = fmt::format("{0} {1}", Localizer::GetTranslation("Best time"),
                              VisibleCounterCell::FormatRaceTime(*before));
  } else {
    label->text.clear();
  }
}

bool RaceHud::BuildMinimap(RaceManager& race) {
  SceneObject* view = MinimapView.Get();
  auto* widget = view ? view->GetComponent<MapWidget>() : nullptr;
  SceneObject* wp = race.Waypoints.Get();
  auto* route = wp ? wp->GetComponent<WaypointRoute>() : nullptr;
  if (!widget || !route || route->Samples().empty()) return false;
  float aspect = 1.0f;
  if (auto* r = view->GetComponent<UiRect>(); r && r->size.y > 0.0f) aspect = r->size.x / r->size.y;
  const auto& samples = route->Samples();
  projection = MinimapProjection::Fit(samples, aspect);
  std::vector<Vec2> loop;
  loop.reserve(samples.size());
  for (const Vec3& q : samples) loop.push_back(projection.ToMap(q));
  // A fifth of a pixel of a map 150 pixels high: the line looks the same with a fraction of the
  // points, and every point costs the frame a few triangles.
  widget->outline = SimplifyLoop(loop, 0.0015f, aspect);
  if (Police.empty()) {
    std::vector<Siren*> sirens;
    for (auto* root : GetScene().Roots()) root->GetComponentsInChildren<Siren>(sirens);
    for (auto* s : sirens) Police.emplace_back(&s->Owner());
  }
  minimapBuilt = true;
  return true;
}

void RaceHud::UpdateMinimap(RaceManager& race) {
  if (!minimapBuilt && !BuildMinimap(race)) return;
  // With a period of 3 the dots are renewed on frames 3, 6, 9 and so on, and stay as they were in
  // between; a period of 1 or less renews them every frame. The build above does not wait for such
  // a frame.
  if (MinimapPeriod > 1 && Time().frameCount % MinimapPeriod != 0) return;
  SceneObject* view = MinimapView.Get();
  auto* widget = view ? view->GetComponent<MapWidget>() : nullptr;
  if (!widget) return;
  widget->dots.clear();
  for (auto& ref : race.Opponents)
    if (SceneObject* car = ref.Get())
      widget->dots.push_back({projection.ToMap(car->Position()), {0.95f, 0.3f, 0.2f, 1}, 4.0f});
  for (auto& ref : Police)
    if (SceneObject* car = ref.Get())
      widget->dots.push_back({projection.ToMap(car->Position()), {0.2f, 0.45f, 1.0f, 1}, 4.5f});
  if (SceneObject* p = race.Player.Get())
    widget->dots.push_back({projection.ToMap(p->Position()), {1.0f, 0.9f, 0.1f, 1}, 6.5f});
}

void RaceHud::OnClickRestart() {
  Engine& engine = GetEngine();
  engine.SetTimeScale(1.0f);  // as the exit does: the new race must not start paused
  // The race settings are static and stay as they are, so the same race starts again.
  engine.LoadScene(GetScene().Name());
}

}  // namespace gr
