// The screen user-interface widgets: data and events only. The window's UI layer draws them at
// their rectangles and feeds pointer input back; headless scripts press and choose them directly.
//
// Sections: layout (UiRect, Canvas); labels; image and opacity; button; toggle; dropdown; text input.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

// --- layout

/// Marks the root of a screen UI tree. Rectangles below are laid out against a reference
/// resolution scaled to the screen's height, so layouts hold from 4:3 to 21:9.
class Canvas : public Component {
 public:
  float referenceWidth = 1280.0f;
  float referenceHeight = 720.0f;
  /// The narrowest width, in reference pixels, the layout holds at; a narrower screen (upright)
  /// scales the whole canvas down to it. 0: scaled by height alone.
  float minWidth = 0.0f;
  /// Higher sorts on top.
  int sortOrder = 0;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(Canvas); }
};

/// A widget's rectangle relative to its parent's (the screen for a canvas root).
/// Anchors are fractions of the parent rectangle, y measured downwards from the top edge;
/// offsets and size in reference pixels. With anchorMin == anchorMax the rectangle has `size`
/// and its pivot sits at the anchor plus `offset`; otherwise it stretches between the anchors,
/// inset by `offset` (left, top) and `size` acting as (right, bottom) insets.
class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0.0f, 0.0f};
  Vec2 size{100.0f, 30.0f};
};

/// Gives `o` a fixed-size rectangle anchored at `anchor` (both anchors), with its pivot and offset
/// (its own UiRect, made when it has none).
UiRect* Place(SceneObject* o, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size);

// --- labels

enum class TextAlign { Left, Center, Right };

class TextLabel : public Component {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string t) : text(std::move(t)) {}
  std::string text;
  float fontSize = 24.0f;  // reference pixels
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
};

/// A label that renders rich text (bold, colour tags); the whole text is one string.
class RichTextLabel : public Component {
 public:
  RichTextLabel() = default;
  explicit RichTextLabel(std::string t) : text(std::move(t)) {}
  std::string text;
  float fontSize = 24.0f;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
};

/// A label placed in the 3D world at its object's position, facing the camera.
class WorldTextLabel : public Component {
 public:
  WorldTextLabel() = default;
  explicit WorldTextLabel(std::string t) : text(std::move(t)) {}
  std::string text;
  float fontSize = 48.0f;  // screen pixels at 10 units from the camera
  Color color{1, 1, 1, 1};

 protected:
  const std::type_info* ListedKind() const override { return &typeid(WorldTextLabel); }
};

// --- image and opacity

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  /// Optional named shape the UI layer draws ("round", "arrow-left", ...); empty is a plain box.
  /// "hue-strip" draws every hue from left to right; "saturation-brightness" the field of the hue
  /// in `color`: saturation to the right, brightness upwards.
  std::string sprite;
};

/// Overall opacity of a widget and everything below it, 0..1.
class CanvasRenderer : public Component {
 public:
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a; }

 private:
  float alpha_ = 1.0f;
};

// --- touch controls

/// Marks an on-screen control that stands in for the keyboard and the gamepad (a driving button):
/// the UI layer draws it, with everything below it, and lets it take presses only while the input
/// wants touch controls (InputState::TouchControlsWanted). Its object and active flag stay as the
/// game sets them.
class TouchControl : public Component {};

// --- pointer drags

/// A widget that follows a pointer (the mouse or a finger) held down on it. The UI layer reports
/// where the pointer is as a fraction of the widget's rectangle, x to the right and y upwards, each
/// clamped to 0..1: once when it goes down, then whenever it moves while held (also off the
/// widget), and the release. Components derive from it to take drags.
class PointerDragTarget : public Component {
 public:
  virtual void OnPointerDown(Vec2 point) { (void)point; }
  virtual void OnPointerDrag(Vec2 point) { (void)point; }
  virtual void OnPointerUp() {}
};

// --- button

class Button : public Component {
 public:
  using Listener = std::function<void()>;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  /// Fires the click listeners (the UI layer on release over the button, or a script).
  void Click();
  /// Held down by a pointer or touch right now (the on-screen driving buttons read this).
  bool IsPressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }
  bool interactable = true;

 private:
  std::vector<Listener> listeners_;
  bool pressed_ = false;
};

// --- toggle

class Toggle : public Component {
 public:
  using Listener = std::function<void(bool)>;
  bool IsOn() const { return isOn_; }
  /// Changes the state and, when it changed, tells the listeners.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  std::string label;

 private:
  bool isOn_ = false;
  std::vector<Listener> listeners_;
};

// --- dropdown

class TextLabel;

class Dropdown : public Component {
 public:
  using Listener = std::function<void(int)>;
  std::vector<std::string> options;
  /// The selected option's index.
  int Value() const { return value_; }
  /// Selects an option, kept within the options (past the end selects the last, below 0 the first);
  /// refreshes the caption and, when the selection changed, tells the listeners.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  /// The text of the selected option, or empty when there are no options.
  std::string SelectedText() const;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  /// The object whose TextLabel shows the selected option.
  Ref<SceneObject> caption;
  /// How the caption shows an option's text (a translation, say); absent: the text as it is. Every
  /// refresh of the caption goes through it, so the caption never falls back to the raw option.
  std::function<std::string(const std::string&)> captionText;
  TextLabel* CaptionLabel() const;
  /// Writes the selected option, through captionText, to the caption.
  void RefreshCaption();
  /// The list is open (drawn by the UI layer).
  bool expanded = false;

 private:
  int Clamp(int index) const;
  int value_ = 0;
  std::vector<Listener> listeners_;
};

// --- text input

class TextInput : public Component {
 public:
  using Listener = std::function<void(const std::string&)>;
  const std::string& Text() const { return text_; }
  void SetText(std::string t);
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  /// Characters (Unicode code points) at most, 0 for no limit; a longer text is cut after the last
  /// character that fits.
  size_t characterLimit = 32;
  bool focused = false;

 private:
  std::string text_;
  std::vector<Listener> listeners_;
};

}  // namespace gr
