// VisibleCounterCell: one row of the results table, the rank with the name and the race time.
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/wall_clock.hpp"
#include "platform/widgets.hpp"

namespace gr {

class VisibleCounterCell : public Component {
 public:
  /// Rank and name, "{0}. {1}".
  Ref<TextLabel> m_rowNumberText;
  /// Race time, minutes and seconds with milliseconds ("03:25.500").
  Ref<TextLabel> m_visibleCountText;
  /// Optional: shows the estimate marker beside the time when that row's time is an estimate.
  Ref<TextLabel> m_estimateMarkerText;
  /// Optional: shown (behind the labels) only while the row is the player's own.
  Ref<SceneObject> m_playerMark;

  /// Fills the labels from entry `rowNumber` (from 0) of the race results; a row the results
  /// do not hold is left blank.
  void SetRowNumber(int rowNumber);

  /// "mm:ss.fff": whole minutes with at least two digits, then the seconds and milliseconds
  /// with at least two integer digits and three decimals; below a millisecond is dropped.
  /// A car with no usable time (the longest duration) shows "--:--.---".
  static std::string FormatRaceTime(Duration duration);
};

}  // namespace gr
