/*
 * Draws labels, buttons and toggles at pixel rectangles inside one borderless Dear ImGui window
 * that covers the screen. BeginPass opens the window and resets the tint and the ID counter, the
 * controls draw into it, and EndPass undoes the pushes. Outside a pass the controls draw nothing
 * and report no change.
 */
#include "platform/render/imgui_immediate_gui.hpp"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace gr {
namespace {

constexpr ImGuiCol kTinted[] = {ImGuiCol_Text,          ImGuiCol_Button,   ImGuiCol_ButtonHovered,
                                ImGuiCol_ButtonActive,  ImGuiCol_FrameBg,  ImGuiCol_FrameBgHovered,
                                ImGuiCol_FrameBgActive, ImGuiCol_CheckMark};

}  // namespace

void ImGuiImmediateGui::BeginPass(int width, int height, ImFont* font) {
  width_ = width;
  height_ = height;
  tint_ = Color(1.0f);
  // Numbering restarts with the pass, so the nth button or toggle has the same ImGui ID in the
  // next frame; ImGui matches a press with its release by that ID.
  id_ = 0;
  font_ = font;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({static_cast<float>(width), static_cast<float>(height)});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {4, 2});
  ImGui::Begin("##immediate", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoScrollWithMouse);
  if (font_) ImGui::PushFont(font_);
  open_ = true;
}

void ImGuiImmediateGui::EndPass() {
  if (!open_) return;
  // Unwinds in reverse: the font was pushed inside the window, the style variables before it. The
  // 3 must match the PushStyleVar calls in BeginPass.
  if (font_) ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleVar(3);
  open_ = false;
}

void ImGuiImmediateGui::PushTint() {
  const ImGuiStyle& st = ImGui::GetStyle();
  for (ImGuiCol c : kTinted) {
    // Reads the colour now in the style, so PopTint must run before the next PushTint, or tints
    // would multiply: 0.5 twice gives 0.25.
    ImVec4 v = st.Colors[c];
    ImGui::PushStyleColor(c, ImVec4(v.x * tint_.x, v.y * tint_.y, v.z * tint_.z, v.w * tint_.w));
  }
}

void ImGuiImmediateGui::PopTint() { ImGui::PopStyleColor(static_cast<int>(std::size(kTinted))); }

void ImGuiImmediateGui::Label(const PixelRect& r, std::string_view text) {
  if (!open_) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The draw list takes a finished colour, not the pushed style colours, so the tint is applied by
  // hand.
  ImVec4 t = ImGui::GetStyle().Colors[ImGuiCol_Text];
  ImU32 col =
      ImGui::ColorConvertFloat4ToU32(ImVec4(t.x * tint_.x, t.y * tint_.y, t.z * tint_.z, t.w * tint_.w));
  dl->PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
  dl->AddText({r.x + 2.0f, r.y + 2.0f}, col, text.data(), text.data() + text.size());
  dl->PopClipRect();
}

bool ImGuiImmediateGui::Button(const PixelRect& r, std::string_view text) {
  if (!open_) return false;
  ImGui::SetCursorScreenPos({r.x, r.y});
  ImGui::PushID(++id_);
  PushTint();
  // ImGui hides what follows ## but still hashes it, so an empty caption keeps a usable ID.
  label_.assign(text.empty() ? std::string_view("##button") : text);
  bool clicked = ImGui::Button(label_.c_str(), {r.width, r.height});
  PopTint();
  ImGui::PopID();
  return clicked;
}

bool ImGuiImmediateGui::Toggle(const PixelRect& r, bool on, std::string_view text) {
  if (!open_) return on;
  // Centres the checkbox, which is one frame height tall: 37 pixels against 17 moves it down 10,
  // and a lower rectangle leaves it at the top.
  ImGui::SetCursorScreenPos({r.x, r.y + std::max(0.0f, (r.height - ImGui::GetFrameHeight()) * 0.5f)});
  ImGui::PushID(++id_);
  PushTint();
  label_.assign(text.empty() ? std::string_view("##toggle") : text);
  bool v = on;
  ImGui::PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
  ImGui::Checkbox(label_.c_str(), &v);
  ImGui::PopClipRect();
  PopTint();
  ImGui::PopID();
  return v;
}

}  // namespace gr
