/*
 * Folds raw bytes one at a time into a running 64-bit hash, so the order of cars and fields is
 * part of the value. Each sample visits the player, then the opponents, then the pursuers, and the
 * results follow at the end of the run.
 */
#include "harness/race_fingerprint.hpp"

#include "platform/scene_object.hpp"
#include "race/race_manager.hpp"

namespace gr {

void RaceFingerprint::Add(const void* data, unsigned size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (unsigned i = 0; i < size; ++i) {
    // XOR before multiply is the FNV-1a order; swapping the two steps would change each
    // fingerprint.
    hash_ ^= bytes[i];
    hash_ *= 1099511628211ull;
  }
}

void RaceFingerprint::Sample(const RaceManager& race) {
  auto add = [this](const Ref<SceneObject>& ref) {
    // A car that is gone still counts, as a marker: its absence is part of how the race went.
    const SceneObject* car = ref.Get();
    const unsigned char present = car ? 1 : 0;
    Add(&present, 1);
    if (!car) return;
    const Vec3 p = car->Position();
    const Quat q = car->Rotation();
    // A flat float array fixes the field order and keeps padding bytes out of the hash.
    const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    Add(values, sizeof values);
  };
  add(race.Player);
  for (const auto& car : race.Opponents) add(car);
  for (const auto& car : race.Pursuits) add(car);
  ++samples_;
}

void RaceFingerprint::SampleResults() {
  if (!RaceManager::Results) return;
  for (const auto& [name, time] : *RaceManager::Results) {
    const std::string& text = name ? *name : std::string();
    Add(text.data(), static_cast<unsigned>(text.size()));
    const int64_t us = time.count();
    Add(&us, sizeof us);
  }
}

}  // namespace gr
