// How one AI driver drives, apart from its car: its character, drawn for each opponent when the
// grid is set up, and the catch-up that eases a driver off when far ahead of the player and pushes
// it a little when far behind.
#pragma once

#include <cstdint>

namespace gr {

struct DriverCharacter {
  /// Multiplies the straight-line speed the driver aims for.
  float pace = 1.0f;
  /// Multiplies the sideways grip it dares to use in bends.
  float cornering = 1.0f;
  /// Multiplies the deceleration it plans its braking with (higher: brakes later).
  float braking = 1.0f;
  /// 0..1: how close it follows, how soon it pulls out to pass and how little room it leaves.
  float aggression = 0.5f;
  /// Seconds from its start (the start signal) before it moves off.
  float reaction = 0.0f;
  /// Its form comes and goes: pace and cornering vary by up to this share, over `formPeriod`
  /// seconds, starting at `formPhase` (radians) of the swing.
  float formSwing = 0.0f;
  float formPeriod = 60.0f;
  float formPhase = 0.0f;

  /// The chance, at each bend, that it brakes too much for it and takes it slow; and the seed of
  /// its own dice for that (so its mistakes do not draw on the shared random source mid-race).
  float mistakeChance = 0.0f;
  uint64_t mistakeSeed = 0;

  /// The form multiplier after `seconds` of driving.
  float Form(float seconds) const;
};

/// A range [low, high] a character trait is drawn from, uniformly.
struct TraitRange {
  float low = 1.0f, high = 1.0f;
};

struct DriverCharacterRanges {
  TraitRange pace{0.97f, 1.0f};
  TraitRange cornering{0.97f, 1.03f};
  TraitRange braking{0.95f, 1.05f};
  TraitRange aggression{0.2f, 0.9f};
  TraitRange reaction{0.15f, 0.55f};
  TraitRange formSwing{0.01f, 0.04f};
  TraitRange formPeriod{40.0f, 90.0f};
  TraitRange mistakeChance{0.05f, 0.15f};

  /// A character drawn from the process-wide random source, trait by trait in the order above,
  /// then the form's phase and the mistakes' seed.
  DriverCharacter Draw() const;
};

/// Catch-up: distances are along the route from the reference car (the player's), + ahead.
struct CatchUp {
  bool enabled = true;
  /// Largest share taken off the pace when far ahead, and added when far behind.
  float ease = 0.06f;
  float push = 0.05f;
  /// No effect within `from` m of the reference; the full share from `full` m on, linear between.
  float from = 30.0f;
  float full = 400.0f;

  /// The multiplier for the pace and the bend speeds of a driver `ahead` m in front of the
  /// reference (negative: behind). 1 when switched off.
  float Factor(float ahead) const;
};

}  // namespace gr
