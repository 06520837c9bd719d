// LiveRace: what the car components read of the race they take part in: the player's car, the
// opponents, the respawn button and whether pursuit is on. The race controller provides it; the
// race builds on the cars, so the cars name no race class and find the live race through this.
#pragma once

#include <vector>

#include "platform/object.hpp"

namespace gr {

class SceneObject;

class LiveRace {
 public:
  virtual ~LiveRace() = default;

  /// The race in progress, or nullptr when there is none.
  static LiveRace* Current() { return current_ ? current_() : nullptr; }
  /// Whether pursuit mode is on: a race setting, so it holds with or without a race in progress.
  static bool PursuitOn() { return pursuitOn_ && pursuitOn_(); }
  /// How to find the race in progress and the setting; the race controller installs both.
  static void Provide(LiveRace* (*current)(), bool (*pursuitOn)()) {
    current_ = current;
    pursuitOn_ = pursuitOn;
  }

  /// The player's car, or nullptr.
  virtual SceneObject* PlayerCar() const = 0;
  virtual const std::vector<Ref<SceneObject>>& OpponentCars() const = 0;
  /// The button that puts the player's car back on the road, or nullptr.
  virtual SceneObject* RespawnButtonObject() const = 0;

 private:
  static inline LiveRace* (*current_)() = nullptr;
  static inline bool (*pursuitOn_)() = nullptr;
};

}  // namespace gr
