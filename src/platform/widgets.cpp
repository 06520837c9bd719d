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
  if (auto* l = CaptionLabel()) l->text = SelectedText();
}

void TextInput::SetText(std::string t) {
  if (characterLimit > 0 && t.size() > characterLimit) {
    size_t cut = characterLimit;
    // Do not split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.resize(cut);
  }
  if (t == text_) return;
  text_ = std::move(t);
  auto listeners = listeners_;
  for (auto& l : listeners) l(text_);
}

}  // namespace gr
