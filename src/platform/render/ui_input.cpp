/*
 * Turns pointer, wheel and keyboard events into calls on the widgets of a UiTree. Route takes each
 * pointer through press, move and release in that order: Press stores a Track under the pointer's
 * id, later calls find it by that id, and Release settles whether it ends as a drag, a scroll or a
 * click. Press, hold and release resolve their element through ControlAt, so they agree on which
 * control is meant. The focused input and the open dropdown are kept outside the tracks and
 * outlast the pointer that set them, until a later press, Dismiss or Reset lets them go.
 */
#include "platform/render/ui_input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ad_overlay.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// How far (screen pixels) a pointer moves inside a table before the press becomes a scroll.
constexpr float kDragThreshold = 10.0f;
// Reference pixels per wheel notch.
constexpr float kWheelStep = 40.0f;

bool HasControl(const UiElement& e) { return e.button || e.toggle || e.dropdown || e.input || e.drag; }

// Has to cover the same five fields as HasControl, or ControlAt could return a control that maps
// to null here.
Component* ControlOf(const UiElement& e) {
  if (e.button) return e.button;
  if (e.toggle) return e.toggle;
  if (e.dropdown) return e.dropdown;
  if (e.input) return e.input;
  if (e.drag) return e.drag;
  return nullptr;
}

// Where a pointer is on a drag target's rectangle: fractions, x to the right and y upwards.
Vec2 DragPoint(const PixelRect& r, Vec2 at) {
  // An empty rectangle gives the middle, and a pointer outside is clamped to the nearest edge.
  // With r.y = 100 and height 200, a pointer at y = 150 gives 1 - 0.25 = 0.75.
  const float x = r.width > 0.0f ? (at.x - r.x) / r.width : 0.5f;
  const float y = r.height > 0.0f ? 1.0f - (at.y - r.y) / r.height : 0.5f;
  return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

TableView* TableOf(const UiTree& tree, int index) {
  if (index < 0) return nullptr;
  const UiElement& e = tree.Elements()[static_cast<size_t>(index)];
  if (e.tableView) return e.tableView;
  return e.table >= 0 ? tree.Elements()[static_cast<size_t>(e.table)].tableView : nullptr;
}

}  // namespace

// A box at y = 600, 40 high, with 5 options on a 720-pixel screen would end at 840, so the list
// starts at 600 - 200 = 400 instead. A list too tall for the space above starts at 0.
PixelRect DropdownItemRect(const PixelRect& box, int index, int count, float screenHeight) {
  float h = box.height;
  float below = box.y + box.height;
  float top =
      below + static_cast<float>(count) * h <= screenHeight ? below : box.y - static_cast<float>(count) * h;
  top = std::max(0.0f, top);
  return {box.x, top + static_cast<float>(index) * h, box.width, h};
}

int UiInput::ControlAt(const UiTree& tree, float x, float y) {
  int hit = tree.HitTest(x, y);
  if (hit < 0) return -1;
  const auto& els = tree.Elements();
  if (HasControl(els[static_cast<size_t>(hit)])) return hit;
  // Icons and labels on a button hand the press to the button.
  for (const SceneObject* o = els[static_cast<size_t>(hit)].object->Parent(); o; o = o->Parent()) {
    int i = tree.IndexOf(o);
    if (i >= 0 && HasControl(els[static_cast<size_t>(i)])) return i;
  }
  // With no control at or above the hit the plain element comes back, so a press on bare table
  // content can still find its table.
  return hit;
}

// The result points into tracks_, so adding or erasing a track makes it stale; Route looks it up
// after Press for that reason.
UiInput::Track* UiInput::Find(int64_t id) {
  for (auto& t : tracks_)
    if (t.id == id) return &t;
  return nullptr;
}

TextInput* UiInput::Focused() const { return focused_.Get(); }

Dropdown* UiInput::OpenDropdown() const {
  Dropdown* d = open_.Get();
  return d && d->expanded ? d : nullptr;
}

int UiInput::OpenDropdownIndex(const UiTree& tree) const {
  Dropdown* d = OpenDropdown();
  return d ? tree.IndexOf(&d->gameObject()) : -1;
}

void UiInput::Press(const UiTree& tree, const Pointer& p) {
  // A reused id replaces its old track, so Find has one match per id.
  std::erase_if(tracks_, [&](const Track& t) { return t.id == p.id; });
  Track t{p.id, {}, {}, p.position, p.position, 1.0f, false, false, {}, {}};

  if (Dropdown* d = OpenDropdown()) {
    // An open list takes the next press: a choice, or a close when it falls outside.
    int di = tree.IndexOf(&d->gameObject());
    // The list is closed before SetValue runs, so whatever that triggers already sees no open
    // dropdown.
    d->expanded = false;
    open_.Reset();
    fired_ = true;
    // Keeps the rest of this press from scrolling a table, holding a button down or clicking what
    // lies under the list.
    t.consumed = true;
    if (di >= 0) {
      const PixelRect& box = tree.Elements()[static_cast<size_t>(di)].rect;
      const int n = static_cast<int>(d->options.size());
      for (int i = 0; i < n; ++i)
        if (DropdownItemRect(box, i, n, static_cast<float>(tree.Height()))
                .Contains(p.position.x, p.position.y)) {
          d->SetValue(i);
          break;
        }
    }
    tracks_.push_back(t);
    return;
  }

  int c = ControlAt(tree, p.position.x, p.position.y);
  TextInput* focus = nullptr;
  if (c >= 0) {
    const UiElement& e = tree.Elements()[static_cast<size_t>(c)];
    t.target = ControlOf(e);
    t.table = TableOf(tree, c);
    t.scale = e.scale;
    focus = e.input;
    if (e.drag) {
      t.drag = e.drag;
      t.dragRect = e.rect;
      e.drag->OnPointerDown(DragPoint(e.rect, p.position));
      fired_ = true;
    }
  }
  // A press anywhere but on the focused input drops its focus, empty space included; a press on
  // the same input keeps it.
  if (TextInput* old = focused_.Get(); old && old != focus) old->focused = false;
  focused_ = focus;
  if (focus) focus->focused = true;
  tracks_.push_back(t);
}

void UiInput::DragTo(const UiTree& tree, Track& t, Vec2 at) {
  PointerDragTarget* drag = t.drag.Get();
  // A pointer that has not moved reports nothing, so holding a drag still does not set fired_.
  if (!drag || at == t.last) return;
  // The rectangle as it is drawn now, or as it was when the drag began if it is no longer drawn.
  if (int i = tree.IndexOf(&drag->Owner()); i >= 0) t.dragRect = tree.Elements()[static_cast<size_t>(i)].rect;
  drag->OnPointerDrag(DragPoint(t.dragRect, at));
  fired_ = true;
}

void UiInput::Release(const UiTree& tree, const Pointer& p) {
  Track* t = Find(p.id);
  if (!t) return;
  if (PointerDragTarget* drag = t->drag.Get()) {
    // A drag ends where the pointer came up, wherever that is; it never clicks.
    DragTo(tree, *t, p.position);
    // The track goes before OnPointerUp runs, so a Reset made from there cannot end the same drag
    // twice.
    std::erase_if(tracks_, [&](const Track& x) { return x.id == p.id; });
    drag->OnPointerUp();
    fired_ = true;
    return;
  }
  Component* target = t->target.Get();
  bool act = target && !t->consumed && !t->scrolling;
  std::erase_if(tracks_, [&](const Track& x) { return x.id == p.id; });
  if (!act) return;
  int c = ControlAt(tree, p.position.x, p.position.y);
  // The pointer must come up over the control it went down on; sliding off before letting go
  // cancels the click.
  if (c < 0 || ControlOf(tree.Elements()[static_cast<size_t>(c)]) != target) return;
  const UiElement& e = tree.Elements()[static_cast<size_t>(c)];
  if (e.button) {
    if (e.button->interactable) {
      e.button->Click();
      fired_ = true;
    }
  } else if (e.toggle) {
    e.toggle->SetIsOn(!e.toggle->IsOn());
    fired_ = true;
  } else if (e.dropdown) {
    // A dropdown without options never opens.
    if (!e.dropdown->options.empty()) {
      e.dropdown->expanded = true;
      open_ = e.dropdown;
      fired_ = true;
    }
  }
}

bool UiInput::Route(const UiTree& tree, const std::vector<Pointer>& pointers, float wheel, Vec2 wheelAt) {
  fired_ = false;
  heldNow_.clear();
  for (const Pointer& p : pointers) {
    if (p.pressed) Press(tree, p);
    Track* t = Find(p.id);
    if (t && p.down && !p.released) {
      if (TableView* table = t->table.Get(); table && !t->consumed) {
        if (!t->scrolling && std::fabs(p.position.y - t->start.y) > kDragThreshold) t->scrolling = true;
        // Screen pixels become reference pixels: moving up 30 pixels at scale 1.5 scrolls by +20.
        // The floor on the scale avoids a division by zero.
        if (t->scrolling) table->ScrollBy(-(p.position.y - t->last.y) / std::max(t->scale, 1e-3f));
      }
      DragTo(tree, *t, p.position);
      t->last = p.position;
    }
    // Looks at where the pointer is now, not where it went down, so a button can show as pressed
    // without being the one that will click.
    if (p.down && !p.released && !(t && (t->scrolling || t->consumed))) {
      int c = ControlAt(tree, p.position.x, p.position.y);
      if (c >= 0)
        if (Button* b = tree.Elements()[static_cast<size_t>(c)].button; b && b->interactable)
          heldNow_.push_back(b);
    }
    if (p.released) Release(tree, p);
  }
  // Pressed state: exactly the buttons some pointer holds now.
  for (auto& r : held_)
    if (Button* b = r.Get(); b && std::find(heldNow_.begin(), heldNow_.end(), b) == heldNow_.end())
      b->SetPressed(false);
  held_.clear();
  for (Button* b : heldNow_) {
    b->SetPressed(true);
    held_.emplace_back(b);
  }
  if (wheel != 0.0f) {
    int hit = tree.HitTest(wheelAt.x, wheelAt.y);
    if (TableView* table = TableOf(tree, hit)) {
      table->ScrollBy(-wheel * kWheelStep);
      fired_ = true;
    }
  }
  return fired_;
}

bool UiInput::RouteOverlay(AdOverlay& overlay, const std::vector<Pointer>& pointers, int width, int height) {
  const AdOverlay::FullScreen* top = overlay.TopFullScreen();
  if (!top) return false;
  // Runs on every call while the ad is up, so no press, drag or focus from below it survives.
  Reset();
  float s = static_cast<float>(height) / 720.0f;
  // The same square DrawAds paints, so the two must change together. On a 1080-pixel-high screen s
  // is 1.5 and the square is 75 pixels wide.
  PixelRect close{static_cast<float>(width) - 60.0f * s, 10.0f * s, 50.0f * s, 50.0f * s};
  for (const Pointer& p : pointers)
    if (p.released && close.Contains(p.position.x, p.position.y)) {
      overlay.CloseFullScreen(top->id);
      break;
    }
  return true;
}

void UiInput::TextEntered(std::string_view utf8) {
  TextInput* in = focused_.Get();
  if (!in || utf8.empty()) return;
  std::string s = in->Text();
  s.append(utf8);
  in->SetText(std::move(s));
}

void UiInput::Backspace() {
  TextInput* in = focused_.Get();
  if (!in || in->Text().empty()) return;
  std::string s = in->Text();
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: for C3 A9 the cut moves
  // from 1 to 0 and both bytes go.
  size_t cut = s.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  s.resize(cut);
  in->SetText(std::move(s));
}

// Lets go of one thing per call, the open list before the focused input.
bool UiInput::Dismiss() {
  if (Dropdown* d = OpenDropdown()) {
    d->expanded = false;
    open_.Reset();
    return true;
  }
  if (TextInput* in = focused_.Get()) {
    in->focused = false;
    focused_.Reset();
    return true;
  }
  return false;
}

void UiInput::Reset() {
  for (auto& r : held_)
    if (Button* b = r.Get()) b->SetPressed(false);
  held_.clear();
  // Drags under way end where they are.
  std::vector<Track> ended = std::move(tracks_);
  tracks_.clear();
  for (auto& t : ended)
    if (PointerDragTarget* drag = t.drag.Get()) drag->OnPointerUp();
  if (Dropdown* d = open_.Get()) d->expanded = false;
  open_.Reset();
  if (TextInput* in = focused_.Get()) in->focused = false;
  focused_.Reset();
}

}  // namespace gr
