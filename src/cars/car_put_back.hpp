// CarPutBack: puts a lost AI, police or traffic car back on the road. A car is lost while it lies
// below the road, outside the barriers, or on its side or roof; once it has been lost for
// `lostSeconds` of game time it is set down at its RouteTracker's progress point, facing along the
// route, as the player's respawn does. A car that nobody drives any more (it has finished) goes
// to the road's edge, out of the others' way. The player's own car is left to the player and its
// respawn button.
#pragma once

#include "platform/component.hpp"

namespace gr {

class CarPutBack : public Component {
 public:
  /// Half the distance between the barriers' inner faces (scene data); 0 when the road has none
  /// known, and then only the tests below the road and on the roof count.
  float barrierOffset = 0.0f;
  /// Game seconds a car stays lost before it is put back.
  float lostSeconds = 2.0f;

  /// Tests the car every 30th frame; puts it back when it has been lost long enough.
  void Update() override;
  /// How often this car was put back.
  int PutBacks() const { return putBacks; }
  /// Whether the car counted as lost at the last test.
  bool Lost() const { return lostSince >= 0.0; }

 private:
  void PutBack();

  static constexpr float belowRoad = 3.0f;      // m under the progress point
  static constexpr float outsideMargin = 1.0f;  // m past the barrier's face, for the car's centre
  static constexpr float minUp = 0.2f;          // the up axis's height: below it the car is on its side
  static constexpr float clearance = 6.0f;      // m from any other car where one is set down

  double lostSince = -1.0;
  int putBacks = 0;
};

}  // namespace gr
