// EmergencyReverseMovement: frees an AI car that has made no headway for more than 10 seconds of
// wall clock by a push backwards and 10 seconds of reverse, then hands it back to its AiDriver.
#pragma once

#include <chrono>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/wall_clock.hpp"

namespace gr {

class VehicleDrive;
class AiDriver;

class EmergencyReverseMovement : public Component {
 public:
  void Start() override;
  /// Reverses on every frame of a phase; otherwise tests for headway every 50th frame.
  void Update() override;
  bool Reversing() const { return reverseMovement; }

 private:
  static constexpr float stuckDistanceThreshold = 1.0f;
  static constexpr std::chrono::seconds stuckSecondsTime{10};
  static constexpr std::chrono::seconds reverseSecondsTime{10};
  static constexpr float reversePush = 600000.0f;

  bool reverseMovement = false;
  Vec3 lastMovePosition{0.0f};
  WallTime lastMoveTime{};
  WallTime reverseMoveStartTime{};
  Ref<VehicleDrive> carController;
  Ref<AiDriver> carAiControl;
};

}  // namespace gr
