// The immediate-mode GUI: labels, buttons and toggles placed by screen rectangles in pixels
// (y downwards from the top edge), drawn after a global tint colour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace gr {

struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool operator==(const PixelRect&) const = default;
};

class ImmediateGui {
 public:
  virtual ~ImmediateGui() = default;
  /// Tint for the controls drawn after it.
  virtual void SetColor(const Color& tint) = 0;
  virtual void Label(const PixelRect& r, std::string_view text) = 0;
  /// Returns true on the pass in which it is clicked.
  virtual bool Button(const PixelRect& r, std::string_view text) = 0;
  /// Returns the toggle's new state.
  virtual bool Toggle(const PixelRect& r, bool on, std::string_view text) = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
};

/// A GUI that draws nothing and records every control of the pass; tests and scripts click
/// by position or by text. Used headless.
class RecordingGui final : public ImmediateGui {
 public:
  enum class Kind { Label, Button, Toggle };
  struct Control {
    Kind kind;
    PixelRect rect;
    std::string text;
    Color tint;
    bool on = false;
  };

  RecordingGui(int width = 1280, int height = 720) : width_(width), height_(height) {}
  void SetScreenSize(int w, int h) { width_ = w, height_ = h; }
  /// Clears the record; the next pass starts afresh.
  void BeginPass() { controls_.clear(); }
  const std::vector<Control>& Controls() const { return controls_; }
  /// The next pass reports a click on the control with this text (buttons and toggles).
  void ClickNext(std::string text) { clickText_ = std::move(text); }
  /// The next pass reports a click at this pixel.
  void ClickAt(float x, float y) { clickX_ = x, clickY_ = y, clickAt_ = true; }

  void SetColor(const Color& tint) override { tint_ = tint; }
  void Label(const PixelRect& r, std::string_view text) override;
  bool Button(const PixelRect& r, std::string_view text) override;
  bool Toggle(const PixelRect& r, bool on, std::string_view text) override;
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }

 private:
  bool Clicked(const PixelRect& r, std::string_view text);
  int width_, height_;
  Color tint_{1, 1, 1, 1};
  std::vector<Control> controls_;
  std::string clickText_;
  float clickX_ = 0, clickY_ = 0;
  bool clickAt_ = false;
};

}  // namespace gr
