/*
 * Answers GUI calls without drawing: each control is recorded with the current tint, and a click
 * requested beforehand goes to the first button or toggle that matches, then is spent. An
 * unmatched click stays waiting across passes.
 */
#include "platform/immediate_gui.hpp"

namespace gr {

bool RecordingGui::Clicked(const PixelRect& r, std::string_view text) {
  if (!clickText_.empty() && text == clickText_) {
    clickText_.clear();
    return true;
  }
  if (clickAt_ && r.Contains(clickX_, clickY_)) {
    clickAt_ = false;
    return true;
  }
  return false;
}

void RecordingGui::Label(const PixelRect& r, std::string_view text) {
  controls_.push_back({Kind::Label, r, std::string(text), tint_, false});
}

bool RecordingGui::Button(const PixelRect& r, std::string_view text) {
  controls_.push_back({Kind::Button, r, std::string(text), tint_, false});
  return Clicked(r, text);
}

bool RecordingGui::Toggle(const PixelRect& r, bool on, std::string_view text) {
  // Settled before recording, so the record shows the state after the click.
  bool result = Clicked(r, text) ? !on : on;
  controls_.push_back({Kind::Toggle, r, std::string(text), tint_, result});
  return result;
}

}  // namespace gr
