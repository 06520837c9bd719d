/*
 * Draws a driver's traits once from their ranges, then turns them into speed multipliers: one
 * swings with time, the other depends on the distance to the reference car.
 */
#include "platform/vehicle/driver_character.hpp"

#include <algorithm>
#include <cmath>

#include "platform/random.hpp"

namespace gr {
namespace {
// An empty or reversed range yields its low end and takes no number from the random source, which
// shifts the later draws.
float DrawTrait(const TraitRange& r) { return r.high > r.low ? Random::RangeF(r.low, r.high) : r.low; }
}  // namespace

DriverCharacter DriverCharacterRanges::Draw() const {
  DriverCharacter c;
  c.pace = DrawTrait(pace);
  c.cornering = DrawTrait(cornering);
  c.braking = DrawTrait(braking);
  c.aggression = std::clamp(DrawTrait(aggression), 0.0f, 1.0f);
  c.reaction = std::max(DrawTrait(reaction), 0.0f);
  c.formSwing = std::clamp(DrawTrait(formSwing), 0.0f, 0.2f);
  c.formPeriod = std::max(DrawTrait(formPeriod), 1.0f);
  c.mistakeChance = std::clamp(DrawTrait(mistakeChance), 0.0f, 1.0f);
  c.formPhase = Random::RangeF(0.0f, 6.2831853f);
  c.mistakeSeed = Random::Next();
  return c;
}

float DriverCharacter::Form(float seconds) const {
  if (formSwing <= 0.0f) return 1.0f;
  return 1.0f + formSwing * std::sin(6.2831853f * seconds / std::max(formPeriod, 1.0f) + formPhase);
}

float CatchUp::Factor(float ahead) const {
  if (!enabled || !std::isfinite(ahead)) return 1.0f;
  const float span = std::max(full - from, 1.0f);
  // With the defaults, 215 m ahead gives (215 - 30) / 370 = 0.5, so the factor is 1 - 0.06 * 0.5 =
  // 0.97.
  const float amount = std::clamp((std::fabs(ahead) - from) / span, 0.0f, 1.0f);
  return ahead > 0.0f ? 1.0f - std::clamp(ease, 0.0f, 0.5f) * amount
                      : 1.0f + std::clamp(push, 0.0f, 0.5f) * amount;
}

}  // namespace gr
