// Pointer and keyboard input for the screen widgets. Any number of pointers (the mouse and every
// finger) at once: a Button is pressed while some pointer is down over it and clicks when the
// pointer that went down on it comes up over it; a Toggle flips on such a click; a Dropdown opens
// its list and a choice calls SetValue; a TextInput takes the keyboard focus; dragging inside a
// table (or the wheel over it) scrolls it; a PointerDragTarget follows the pointer that holds it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/immediate_gui.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class UiTree;
struct UiElement;
class Button;
class Dropdown;
class TextInput;
class TableView;
class AdOverlay;
class Component;
class PointerDragTarget;

struct Pointer {
  /// kMouse for the mouse, else the finger's id.
  int64_t id = 0;
  Vec2 position{0.0f};  // screen pixels
  /// Held down now.
  bool down = false;
  /// Went down / came up since the last routing (both when a tap fell between two frames).
  bool pressed = false;
  bool released = false;
  static constexpr int64_t kMouse = -1;
};

/// The list of a dropdown with `count` options under (or, without room, over) its box.
PixelRect DropdownItemRect(const PixelRect& box, int index, int count, float screenHeight);

class UiInput {
 public:
  /// Routes the pointers over the tree. `wheel` is in notches (up positive) at `wheelAt`.
  /// Returns true when any widget event fired (the tree may be stale afterwards).
  bool Route(const UiTree& tree, const std::vector<Pointer>& pointers, float wheel = 0.0f, Vec2 wheelAt = {});
  /// A full-screen ad takes every press; one on its close button closes it. True when it did.
  bool RouteOverlay(AdOverlay& overlay, const std::vector<Pointer>& pointers, int width, int height);

  /// Keyboard text (UTF-8) into the focused input.
  void TextEntered(std::string_view utf8);
  /// Removes the last character (not byte) of the focused input.
  void Backspace();
  /// Enter or Esc: the focused input lets go of the keyboard; an open dropdown closes.
  /// True when it did something (so Esc does not also pause the game).
  bool Dismiss();
  TextInput* Focused() const;
  Dropdown* OpenDropdown() const;
  /// The element index of the open dropdown in `tree`, or -1.
  int OpenDropdownIndex(const UiTree& tree) const;
  /// Lets go of everything (scene change, window focus lost): held buttons come up without clicks.
  void Reset();

  /// A hit on an element means its control, or the nearest control above it in the tree.
  static int ControlAt(const UiTree& tree, float x, float y);

 private:
  struct Track {
    int64_t id;
    Ref<Component> target;  // the control the pointer went down on
    Ref<TableView> table;
    Vec2 start{0.0f}, last{0.0f};
    float scale = 1.0f;
    bool scrolling = false;
    bool consumed = false;        // the press went to a dropdown list or closed one
    Ref<PointerDragTarget> drag;  // the drag target the pointer holds
    PixelRect dragRect;
  };
  Track* Find(int64_t id);
  /// Reports a move of a held drag to its target.
  void DragTo(const UiTree& tree, Track& t, Vec2 at);
  void Press(const UiTree& tree, const Pointer& p);
  void Release(const UiTree& tree, const Pointer& p);
  bool fired_ = false;
  std::vector<Track> tracks_;
  std::vector<Ref<Button>> held_;
  std::vector<Button*> heldNow_;
  Ref<TextInput> focused_;
  Ref<Dropdown> open_;  // the dropdown whose list is open
};

}  // namespace gr
