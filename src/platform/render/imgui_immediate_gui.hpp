// The immediate-mode GUI on Dear ImGui: labels, buttons and toggles at exact pixel rectangles in
// one transparent full-screen window, tinted like the platform's GUI colour (the tint multiplies
// the controls' colours and their text). The window code opens the pass inside its ImGui frame,
// runs the scene's OnGui calls and closes it.
#pragma once

#include <string>

#include "platform/immediate_gui.hpp"

struct ImFont;

namespace gr {

class ImGuiImmediateGui final : public ImmediateGui {
 public:
  /// Starts a pass for a screen of `width` x `height` pixels; ImGui's frame must have begun.
  void BeginPass(int width, int height, ImFont* font);
  void EndPass();

  void SetColor(const Color& tint) override { tint_ = tint; }
  void Label(const PixelRect& r, std::string_view text) override;
  bool Button(const PixelRect& r, std::string_view text) override;
  bool Toggle(const PixelRect& r, bool on, std::string_view text) override;
  int ScreenWidth() const override { return width_; }
  int ScreenHeight() const override { return height_; }

 private:
  void PushTint();
  void PopTint();
  int width_ = 1280, height_ = 720;
  Color tint_{1, 1, 1, 1};
  int id_ = 0;
  bool open_ = false;
  ImFont* font_ = nullptr;
  std::string label_;  // reused: ImGui wants terminated strings
};

}  // namespace gr
