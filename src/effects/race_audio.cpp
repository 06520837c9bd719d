/*
 * Turns the state of the race into mixer calls once per frame. Start collects the sirens in the
 * scene; Update then beeps on countdown changes, silences the continuous sounds when there is no
 * player or time is stopped, and otherwise sets engines, screech and siren from speeds and
 * distances. Voice 0 belongs to the player and the others to the nearest opponents. Collisions are
 * read from the change in the player's velocity between two updates, so the last velocity and
 * position are kept.
 */
#include "effects/race_audio.hpp"

#include <algorithm>
#include <cmath>

#include "cars/siren.hpp"
#include "platform/audio_mixer.hpp"
#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// Four fake gears: the note climbs through each and drops at the shift, as players expect.
float Rpm(float speedFraction, float throttle) {
  // At half speed f is 2.0, so gear is 2 and inGear 0: without throttle the result is 0.18 + 0.12
  // = 0.30, down from nearly 0.79 just before the shift.
  float f = std::clamp(speedFraction, 0.0f, 1.0f) * 4.0f;
  // Capped at 3 so that full speed, f = 4, stays at the top of the last gear instead of opening a
  // fifth.
  float gear = std::min(std::floor(f), 3.0f);
  float inGear = f - gear;
  return std::clamp(0.18f + 0.55f * inGear + 0.06f * gear + 0.12f * throttle, 0.0f, 1.0f);
}

}  // namespace

void RaceAudio::Start() {
  std::vector<Siren*> found;
  // Collected only here, so a siren created later stays silent.
  for (auto* root : GetScene().Roots()) root->GetComponentsInChildren<Siren>(found);
  for (auto* s : found) sirens_.emplace_back(&s->Owner());
}

void RaceAudio::Update() {
  auto* mixer = GetEngine().Service<AudioMixer>();
  if (!mixer) return;  // headless: no sound, no cost
  RaceManager* rm = RaceManager::RaceManagerObject.Get();
  SceneObject* player = rm ? rm->Player.Get() : nullptr;
  const bool paused = Time().timeScale == 0.0f;

  // Stands before the early return, so the beeps do not depend on a player being there.
  if (rm && rm->State() != lastState_) {
    const std::string& s = rm->State();
    if (s == "3" || s == "2" || s == "1") mixer->PlayBeep(false);
    if (s == "Go") mixer->PlayBeep(true);
    lastState_ = s;
  }
  if (!player || paused) {
    for (int i = 0; i < AudioMixer::kEngineVoices; ++i) mixer->SetEngine(i, {});
    mixer->SetScreech(0.0f);
    mixer->SetSiren(0.0f);
    return;
  }

  const Vec3 here = player->Position();
  if (auto* drive = player->GetComponent<VehicleDrive>()) {
    float frac = std::fabs(drive->ForwardSpeed()) / std::max(1.0f, drive->tuning.topSpeed);
    // A negative footbrake value counts as throttle too, and the stronger of the two wins.
    float throttle =
        std::max(std::fabs(drive->Accel()), drive->Footbrake() < 0.0f ? -drive->Footbrake() : 0.0f);
    mixer->SetEngine(0, {Rpm(frac, throttle), throttle, 1.0f});
    mixer->SetScreech(std::fabs(drive->ForwardSpeed()) > 4.0f
                          ? std::clamp(drive->SkidAmount() * 1.5f - 0.2f, 0.0f, 1.0f)
                          : 0.0f);
  }

  // The nearest opponents get the remaining voices, fading with distance.
  struct Near {
    float d;
    SceneObject* car;
  };
  Near nearest[AudioMixer::kEngineVoices - 1];
  int count = 0;
  for (auto& ref : rm->Opponents) {
    SceneObject* car = ref.Get();
    if (!car) continue;
    float d = glm::distance(car->Position(), here);
    if (d >= engineHearing) continue;
    if (count < AudioMixer::kEngineVoices - 1) {
      nearest[count++] = {d, car};
    } else {
      // The array is full, so a nearer car replaces the farthest one kept; the entries are in no
      // order of distance.
      auto worst =
          std::max_element(nearest, nearest + count, [](const Near& a, const Near& b) { return a.d < b.d; });
      if (d < worst->d) *worst = {d, car};
    }
  }
  for (int i = 0; i < AudioMixer::kEngineVoices - 1; ++i) {
    if (i >= count) {
      mixer->SetEngine(i + 1, {});
      continue;
    }
    auto* drive = nearest[i].car->GetComponent<VehicleDrive>();
    float frac = drive ? std::fabs(drive->ForwardSpeed()) / std::max(1.0f, drive->tuning.topSpeed) : 0.0f;
    // The fade is squared below: at 30 of the default 60 units a car plays at 0.45 * 0.25 = 0.11.
    float fade = 1.0f - nearest[i].d / engineHearing;
    mixer->SetEngine(i + 1, {Rpm(frac, drive ? std::fabs(drive->Accel()) : 0.0f), 0.6f, 0.45f * fade * fade});
  }

  // The nearest siren wins; beyond sirenHearing a term is negative and the 0 holds.
  float siren = 0.0f;
  for (auto& ref : sirens_)
    if (SceneObject* s = ref.Get())
      siren = std::max(siren, 1.0f - glm::distance(s->Position(), here) / sirenHearing);
  mixer->SetSiren(std::clamp(siren, 0.0f, 1.0f) * 0.8f);

  // A collision shows as a sudden change of velocity that the car's own driving cannot make;
  // a jump in position (a respawn) is not one.
  if (auto* body = player->GetComponent<RigidBody>()) {
    Vec3 v = body->Velocity();
    bool jumped = haveLast_ && glm::distance(here, lastPosition_) > 8.0f;
    if (haveLast_ && !jumped && !body->IsKinematic()) {
      // A change of 9 gives a crash of (9 - 3) / 15 = 0.4, a change of 5 a thump of 0.33.
      float dv = glm::length(v - lastVelocity_);
      // A hard hit (the one that shakes the camera) crunches; a knock thumps.
      if (dv > 6.0f)
        mixer->PlayCrash(std::min(1.0f, (dv - 3.0f) / 15.0f));
      else if (dv > 4.0f)
        mixer->PlayThump(std::min(1.0f, dv / 15.0f));
    }
    lastVelocity_ = v;
    lastPosition_ = here;
    haveLast_ = true;
  }
}

}  // namespace gr
