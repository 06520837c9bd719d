/*
 * Adds two race-aware commands to the automation script: one waits for a live race to produce
 * results, the other switches an autopilot for the player's car. The autopilot is a service held
 * by the engine and driven by a frame listener, so the command only sets a flag and each later
 * frame acts on it. Waiting works by being run repeatedly, answering that it still waits until
 * results appear or the frame limit is reached.
 */
#include "menu/game_script_commands.hpp"

#include <memory>

#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_script.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "race/race_manager.hpp"

namespace gr {

namespace {

constexpr int64_t kDefaultRaceFrames = 54000;  // 15 minutes of game time at 60 frames a second

// Hands the player's car to its AiDriver each frame while on; one per engine, kept as a service
// so that it goes on across scene loads.
class Autopilot {
 public:
  bool on = false;

  // Creates the pilot and its frame listener on first use and finds the same one afterwards, so
  // repeated commands do not add further listeners. The listener holds a weak pointer: it does not
  // keep the pilot alive and does nothing once the pilot is gone.
  static Autopilot& Of(Engine& engine) {
    if (Autopilot* existing = engine.Service<Autopilot>()) return *existing;
    auto pilot = std::make_shared<Autopilot>();
    std::weak_ptr<Autopilot> weak = pilot;
    engine.AddFrameListener([weak](Engine&, double) {
      if (auto p = weak.lock()) p->Tick();
    });
    engine.SetService(pilot);
    return *pilot;
  }

  // Looks up the race and the car anew each frame instead of keeping them, so a car from a newly
  // loaded scene is taken over as well.
  void Tick() const {
    if (!on) return;
    RaceManager* race = RaceManager::RaceManagerObject.Get();
    // Until the start signal the race holds its drivers off itself.
    if (!race || !race->StartTime) return;
    SceneObject* car = race->Player.Get();
    if (!car) return;
    if (auto* user = car->GetComponent<UserDriver>(); user && user->Enabled()) user->SetEnabled(false);
    if (auto* ai = car->GetComponent<AiDriver>()) {
      // The target is filled in before the driver is enabled, and only when it has none, so a
      // target already being followed is not overwritten.
      if (!ai->Target())
        if (auto* tracker = car->GetComponent<RouteTracker>()) ai->SetTarget(tracker->target.Get());
      if (!ai->Enabled()) ai->SetEnabled(true);
    }
  }
};

}  // namespace

void AddGameScriptCommands(UiScript& script) {
  using Status = UiScript::Status;
  script.AddCommand("wait-until-results",
                    {.minArgs = 0,
                     .maxArgs = 1,
                     .usage = "wait-until-results [max-frames]",
                     .check = [](const std::vector<std::string>& a) -> std::optional<std::string> {
                       // The run step below dereferences the parsed number without testing it, and
                       // so relies on this check having passed.
                       if (!a.empty() && !UiScript::ParseFrames(a[0]))
                         return "expected a whole number of frames, got \"" + a[0] + "\"";
                       return std::nullopt;
                     },
                     .run =
                         [](UiScript::Context& c) {
                           // Results of an earlier race stay in the settings; only a live race counts.
                           if (RaceManager::RaceManagerObject && RaceManager::Results) return Status::Done;
                           const int64_t max = c.step.args.empty() ? kDefaultRaceFrames
                                                                   : *UiScript::ParseFrames(c.step.args[0]);
                           // Results are tested before the limit, so results that are there when
                           // the limit is reached still count. With an argument of 600, the
                           // command fails once 600 frames have been waited without any.
                           if (c.waited >= max)
                             c.Fail("no race results after " + std::to_string(c.waited) + " frames");
                           return Status::Waiting;
                         }});
  script.AddCommand("autopilot",
                    {.minArgs = 1,
                     .maxArgs = 1,
                     .usage = "autopilot on|off",
                     .check = [](const std::vector<std::string>& a) -> std::optional<std::string> {
                       if (a[0] == "on" || a[0] == "off") return std::nullopt;
                       return "expected on or off, got \"" + a[0] + "\"";
                     },
                     .run =
                         [](UiScript::Context& c) {
                           Autopilot::Of(c.engine).on = c.step.args[0] == "on";
                           return Status::Done;
                         }});
}

}  // namespace gr
