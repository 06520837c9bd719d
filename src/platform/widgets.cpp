#include "platform/widgets.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"

namespace gr {

UiRect* Place(SceneObject* o, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size) {
  auto* r = o->GetComponent<UiRect>();
  if (!r) r = o->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot;
  r->offset = offset;
  r->size = size;
  return r;
}

void Button::Click() {
  if (!interactable) return;
  // A listener may load a scene or remove this button: call a copy.
  auto listeners = listeners_;
  for (auto& l : listeners) l();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  auto listeners = listeners_;
  for (auto& l : listeners) l(on);
}

int Dropdown::Clamp(int index) const {
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = Clamp(index);
  RefreshCaption();
}

void Dropdown::SetValue(int index) {
  int v = Clamp(index);
  bool changed = v != value_;
  value_ = v;
  RefreshCaption();
  if (!changed) return;
  auto listeners = listeners_;
  for (auto& l : listeners) l(v);
}

std::string Dropdown::SelectedText() const {
  if (options.empty()) return {};
  return options[static_cast<size_t>(Clamp(value_))];
}

TextLabel* Dropdown::CaptionLabel() const {
  SceneObject* o = caption.Get();
  return o ? o->GetComponent<TextLabel>() : nullptr;
}

void Dropdown::RefreshCaption() {
  if (auto* l = CaptionLabel()) l->text = captionText ? captionText(SelectedText()) : SelectedText();
}

void TextInput::SetText(std::string t) {
  if (characterLimit > 0) {
    // Characters, not bytes: a Cyrillic letter takes two bytes of UTF-8, a CJK one three. The cut
    // falls before the first character past the limit, so no sequence is split.
    size_t characters = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;  // inside a character
      if (characters++ == characterLimit) {
        t.resize(i);
        break;
      }
    }
  }
  if (t == text_) return;
  text_ = std::move(t);
  auto listeners = listeners_;
  for (auto& l : listeners) l(text_);
}

}  // namespace gr
