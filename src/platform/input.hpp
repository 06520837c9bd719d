// The input state the window (or a headless script) fills each frame and drivers read.
#pragma once

#include <array>
#include <cstdint>

namespace gr {

enum class Key : uint8_t { Up, Down, Left, Right, W, A, S, D, Space, Escape, Enter, M, F3, F11, R, Count };

class InputState {
 public:
  bool Held(Key k) const { return held_[static_cast<size_t>(k)]; }
  /// Went down this frame.
  bool Pressed(Key k) const { return pressed_[static_cast<size_t>(k)]; }
  void SetHeld(Key k, bool down) {
    auto i = static_cast<size_t>(k);
    if (down && !held_[i]) pressed_[i] = true;
    held_[i] = down;
  }
  /// Clears the went-down flags; the frame loop calls it at the end of every frame.
  void EndFrame() { pressed_.fill(false); }

  /// First game controller: left stick x in -1..1 (right positive), triggers 0..1.
  struct Gamepad {
    bool connected = false;
    float steer = 0.0f;
    float throttle = 0.0f;
    float brake = 0.0f;
    bool handbrake = false;
  };
  Gamepad gamepad;

  /// The on-screen driving controls are for touch: wanted on a device with a touch screen or once
  /// a touch arrives, and not after driving by keyboard or gamepad, until the next touch. The
  /// window (or the web page) reports what it sees; the UI layer draws the controls marked
  /// TouchControl, and lets them take presses, only while this holds.
  bool TouchControlsWanted() const { return touchControlsWanted_; }
  void SawTouch() { touchControlsWanted_ = true; }
  void SawKeyboardOrGamepadDriving() { touchControlsWanted_ = false; }

 private:
  bool touchControlsWanted_ = false;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<size_t>(Key::Count)> pressed_{};
};

}  // namespace gr
