/*
 * Turns the UI tree's elements, the world labels and the ad placeholders into ImGui draw-list
 * primitives, where whatever is added later covers what came before, so the order of calls is the
 * stacking order. DrawWidgets hands each element to DrawElement, which lays down background,
 * control parts and then text. The free helpers draw shapes, while DrawText and DrawRich fit,
 * centre and align text. Reference sizes are multiplied by a scale on the way, and opacity is
 * folded into each colour through Col. The span, order and text members are scratch storage shared
 * between calls, so one painter cannot serve two threads at once.
 */
#include "platform/render/ui_painter.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ad_overlay.hpp"
#include "platform/map_widget.hpp"
#include "platform/render/font_set.hpp"
#include "platform/render/ui_input.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/render/view_math.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// The extra alpha multiplies the colour's own, so 0.9 with an alpha of 0.5 gives 0.45. The product
// is clamped here, and ImGui's conversion saturates the other channels.
ImU32 Col(const Color& c, float alpha = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, std::clamp(c.w * alpha, 0.0f, 1.0f)));
}

ImVec2 Min(const PixelRect& r) { return {r.x, r.y}; }
ImVec2 Max(const PixelRect& r) { return {r.x + r.width, r.y + r.height}; }
Vec4 V(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// Alpha is left alone, so a pressed image darkens without becoming more see-through.
Color Shade(const Color& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

// The weights add up to 1: white gives 1 and black 0, which makes 0.5 a usable divide between
// light and dark backgrounds. Alpha plays no part.
float Luma(const Color& c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

// Every hue from left to right, red to red: six stretches between the colours at which one
// channel turns, each drawn as a gradient (the hue ramp is linear in between).
void DrawHueStrip(ImDrawList* dl, const PixelRect& r, float alpha) {
  // Seven colours for six stretches: red is repeated at the end so that kTurns[i + 1] exists for
  // the last one.
  static const Color kTurns[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},
                                 {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    // Both edges use the same formula, so one stretch ends where the next begins and no seam
    // shows. In a strip 300 wide, stretch 2 runs from 100 to 150.
    const float x0 = r.x + r.width * static_cast<float>(i) / 6.0f;
    const float x1 = r.x + r.width * static_cast<float>(i + 1) / 6.0f;
    const ImU32 left = Col(kTurns[i], alpha), right = Col(kTurns[i + 1], alpha);
    // ImGui takes the corner colours clockwise from the upper left, hence left, right, right,
    // left.
    dl->AddRectFilledMultiColor({x0, r.y}, {x1, r.y + r.height}, left, right, right, left);
  }
}

// Saturation from left (white) to right (the hue), brightness from the bottom (black) to the top:
// colour = brightness x mix(white, hue, saturation), drawn as a sideways gradient under a downward
// one to black, each of which the triangles of a quad shade exactly.
void DrawSaturationBrightness(ImDrawList* dl, const PixelRect& r, const Color& hue, float alpha) {
  const ImU32 white = Col(Color(1, 1, 1, 1), alpha), full = Col(Color(hue.x, hue.y, hue.z, 1), alpha);
  dl->AddRectFilledMultiColor(Min(r), Max(r), white, full, full, white);
  // Black with zero opacity, so the overlay leaves the top row untouched and only gains strength
  // downwards. It has to be added after the sideways gradient, which it darkens.
  const ImU32 clear = Col(Color(0, 0, 0, 0), alpha), black = Col(Color(0, 0, 0, 1), alpha);
  dl->AddRectFilledMultiColor(Min(r), Max(r), clear, clear, black, black);
}

void DrawSprite(ImDrawList* dl, const std::string& sprite, const PixelRect& r, ImU32 col, float scale) {
  const ImVec2 a = Min(r), b = Max(r);
  const ImVec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  // Half the shorter side, so discs, rings and arrows stay inside a rectangle that is not square.
  const float rad = std::min(r.width, r.height) * 0.5f;
  if (sprite.empty()) {
    dl->AddRectFilled(a, b, col);
  } else if (sprite == "rounded") {
    // The corner radius stops at half the shorter side: at scale 1 a box 16 pixels high gets 8
    // instead of 12.
    dl->AddRectFilled(a, b, col, std::min(12.0f * scale, rad));
  } else if (sprite == "round") {
    dl->AddCircleFilled(c, rad, col, 40);
  } else if (sprite == "ring") {
    // ImGui centres a stroke on its radius, so taking off half the thickness of 4 puts the outer
    // edge at rad.
    dl->AddCircle(c, rad - 2.0f * scale, col, 40, 4.0f * scale);
  } else if (sprite == "frame") {
    dl->AddRect(a, b, col, 4.0f * scale, 0, 3.0f * scale);
  } else if (sprite == "pause") {
    // Each bar is w wide with a gap of 0.6 w between them: a rectangle 100 wide gets two bars of
    // 22 and a gap of 13.2.
    float w = r.width * 0.22f;
    dl->AddRectFilled({c.x - w * 1.3f, r.y + r.height * 0.2f}, {c.x - w * 0.3f, r.y + r.height * 0.8f}, col);
    dl->AddRectFilled({c.x + w * 0.3f, r.y + r.height * 0.2f}, {c.x + w * 1.3f, r.y + r.height * 0.8f}, col);
  } else if (sprite.rfind("arrow-", 0) == 0) {
    // The tip lies k from the centre and the base 0.7 k behind it. Every branch lists its corners
    // clockwise on screen, the order ImGui's anti-aliased fill expects. Any other name with this
    // prefix ends up pointing down.
    float k = rad * 0.8f;
    ImVec2 p1, p2, p3;
    if (sprite == "arrow-left")
      p1 = {c.x - k, c.y}, p2 = {c.x + k * 0.7f, c.y - k}, p3 = {c.x + k * 0.7f, c.y + k};
    else if (sprite == "arrow-right")
      p1 = {c.x + k, c.y}, p2 = {c.x - k * 0.7f, c.y + k}, p3 = {c.x - k * 0.7f, c.y - k};
    else if (sprite == "arrow-up")
      p1 = {c.x, c.y - k}, p2 = {c.x + k, c.y + k * 0.7f}, p3 = {c.x - k, c.y + k * 0.7f};
    else
      p1 = {c.x, c.y + k}, p2 = {c.x - k, c.y - k * 0.7f}, p3 = {c.x + k, c.y - k * 0.7f};
    dl->AddTriangleFilled(p1, p2, p3, col);
  } else {
    dl->AddRectFilled(a, b, col);
  }
}

// A map's outline and dots, in 0..1 coordinates across its rectangle.
void DrawMap(const MapWidget& m, const PixelRect& r, float alpha, float scale, ImDrawList* dl) {
  if (m.background.w > 0.0f) dl->AddRectFilled(Min(r), Max(r), Col(m.background, alpha), 8.0f * scale);
  auto at = [&r](const Vec2& p) { return ImVec2(r.x + p.x * r.width, r.y + p.y * r.height); };
  const size_t n = m.outline.size();
  if (n >= 2) {
    // The path API keeps the points in the draw list's own buffer: nothing allocated per frame.
    for (const Vec2& p : m.outline) dl->PathLineTo(at(p));
    // PathStroke also empties the path, so the next shape starts afresh. The width never falls
    // below one pixel, which keeps the outline visible on small screens.
    dl->PathStroke(Col(m.outlineColor, alpha), ImDrawFlags_Closed, std::max(1.0f, m.outlineWidth * scale));
  }
  for (const auto& d : m.dots) {
    // A dot a few pixels across is round enough with 8 sides (anti-aliased); more where it is larger.
    const float radius = d.radius * scale;
    // A radius of 5 gives 6 and is raised to 8 sides, 15 gives 18, and from 20 upwards it stays at
    // 24.
    const int sides = std::clamp(static_cast<int>(std::lround(radius * 1.2f)), 8, 24);
    // A dark disc one pixel larger goes underneath and shows as a rim, which sets the dot off from
    // a background of similar colour.
    dl->AddCircleFilled(at(d.at), radius + 1.0f, Col(Color(0, 0, 0, 0.6f), alpha), sides);
    dl->AddCircleFilled(at(d.at), radius, Col(d.color, alpha), sides);
  }
}

// A needle turns about its rectangle's pivot by its object's rotation about Z, its parents'
// included (a positive angle turns it anticlockwise, as a dial's needle is turned): a parent turned
// sets where the needle's zero points.
void DrawNeedle(ImDrawList* dl, const SceneObject& o, const PixelRect& r, ImU32 col) {
  const Quat q = o.Rotation();
  // Only the ratio of z to w matters, so the quaternion's length cancels out. With z and w both
  // 0.7071, atan2 gives 45 degrees and the angle is 90.
  const float angle = 2.0f * std::atan2(q.z, q.w);  // radians about +Z
  // The bottom centre, as y runs downwards; it applies only when the object has no UiRect.
  Vec2 pivot{0.5f, 1.0f};
  if (auto* ui = o.GetComponent<UiRect>()) pivot = ui->pivot;
  const ImVec2 p{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
  // Screen y runs down: anticlockwise on screen is a negative turn in these coordinates.
  const float c = std::cos(angle), sn = std::sin(angle);
  // Traced at 90 degrees, c is 0 and sn is 1: a tip at (0, -50), straight above the pivot, lands
  // at (p.x - 50, p.y), which is to the left and so anticlockwise.
  auto turn = [&](float x, float y) { return ImVec2(p.x + x * c + y * sn, p.y - x * sn + y * c); };
  // The corners are measured from the pivot, so the pivot itself stays put whatever the angle.
  const float x0 = -r.width * pivot.x, x1 = r.width * (1.0f - pivot.x);
  const float y0 = -r.height * pivot.y, y1 = r.height * (1.0f - pivot.y);
  dl->AddQuadFilled(turn(x0, y0), turn(x1, y0), turn(x1, y1), turn(x0, y1), col);
}

// Line by line: [begin, end) of each line of a text.
template <class Fn>
void ForEachLine(const char* text, Fn fn) {
  const char* s = text;
  while (true) {
    const char* e = std::strchr(s, '\n');
    // An empty line still gets its call, with begin equal to end: "a\n\nb" gives three calls and a
    // trailing newline adds an empty last line. Callers rely on this when counting lines for the
    // height.
    fn(s, e ? e : s + std::strlen(s));
    if (!e) break;
    s = e + 1;
  }
}

}  // namespace

// Measures each line at the requested size and fits the widest. In a box 100 wide at size 20, a
// line of 150 gives 13.3, while one of 300 would give 6.7 and is held at 10. Null or empty text, a
// size below 1 or a box without width returns the size unchanged.
float UiPainter::FittedSize(const char* text, float size, float width) const {
  if (!text || !*text || size < 1.0f || width <= 0.0f) return size;
  ImFont* font = fonts_->Pick(size);
  float widest = 0.0f;
  ForEachLine(text, [&](const char* b, const char* e) {
    widest = std::max(widest, font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, e).x);
  });
  return FittedTextSize(widest, size, width);
}

void UiPainter::DrawText(ImDrawList* dl, const char* text, float size, const Vec4& rect, TextAlign align,
                         const Color& color, bool outline, bool fit) {
  if (!text || !*text || size < 1.0f || color.w <= 0.0f) return;
  // Must come before the font is picked and the lines are placed, since both depend on the final
  // size.
  if (fit) size = FittedSize(text, size, rect.z);
  ImFont* font = fonts_->Pick(size);
  int lines = 0;
  ForEachLine(text, [&](const char*, const char*) { ++lines; });
  // A line takes exactly `size` pixels, and the block as a whole is centred: two lines of 20 in a
  // rectangle 100 high start 30 below its top.
  float y = rect.y + (rect.w - size * static_cast<float>(lines)) * 0.5f;
  const ImU32 col = Col(color);
  // The outline fades along with the text, because its 0.75 is multiplied by the text's own
  // opacity.
  const ImU32 shadow = Col(Color(0, 0, 0, 0.75f), color.w);
  ForEachLine(text, [&](const char* b, const char* e) {
    // Measured line by line, so centred and right-aligned text lines up per line and not as one
    // block.
    float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, e).x;
    float x = align == TextAlign::Left    ? rect.x
              : align == TextAlign::Right ? rect.x + rect.z - w
                                          : rect.x + (rect.z - w) * 0.5f;
    if (outline) {
      // Four copies shifted by a 24th of the size, at least one pixel, form the outline; size 48
      // shifts them by 2. They go in before the text proper, which would otherwise be covered.
      float o = std::max(1.0f, size / 24.0f);
      for (ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o)})
        dl->AddText(font, size, {x + d.x, y + d.y}, shadow, b, e);
    }
    dl->AddText(font, size, {x, y}, col, b, e);
    y += size;
  });
}

void UiPainter::DrawRich(ImDrawList* dl, const char* text, float size, const Vec4& rect, TextAlign align,
                         const Color& color, float alpha) {
  ParseRichText(text, color, spans_);
  if (spans_.empty() || size < 1.0f) return;
  {
    // Shrinks to fit as plain text does (FittedSize), by the widest line of its spans.
    ImFont* full = fonts_->Pick(size);
    // `line` sums the spans of the current line and starts again at a span flagged newLine. The
    // first span opens a line whatever its flag says.
    float widest = 0.0f, line = 0.0f;
    for (size_t k = 0; k < spans_.size(); ++k) {
      if (k > 0 && spans_[k].newLine) line = 0.0f;
      line += full->CalcTextSizeA(size, FLT_MAX, 0.0f, spans_[k].text.c_str()).x;
      widest = std::max(widest, line);
    }
    size = FittedTextSize(widest, size, rect.z);
  }
  ImFont* font = fonts_->Pick(size);
  // Starts at 1 for the line the first span opens; that span's own flag is skipped, as in the
  // measuring above.
  int lines = 1;
  for (size_t i = 1; i < spans_.size(); ++i) lines += spans_[i].newLine ? 1 : 0;
  float y = rect.y + (rect.w - size * static_cast<float>(lines)) * 0.5f;
  // Bold is faked by drawing the span twice, this many pixels apart: 2 at size 56, and 1 at size
  // 28 or less.
  const float bold = std::max(1.0f, size / 28.0f);
  size_t i = 0;
  while (i < spans_.size()) {
    // Spans i up to end make up one line. Starting at i + 1 guarantees progress even when span i
    // itself carries the newLine flag.
    size_t end = i + 1;
    while (end < spans_.size() && !spans_[end].newLine) ++end;
    float w = 0.0f;
    for (size_t k = i; k < end; ++k)
      w +=
          font->CalcTextSizeA(size, FLT_MAX, 0.0f, spans_[k].text.c_str()).x + (spans_[k].bold ? bold : 0.0f);
    float x = align == TextAlign::Left    ? rect.x
              : align == TextAlign::Right ? rect.x + rect.z - w
                                          : rect.x + (rect.z - w) * 0.5f;
    for (size_t k = i; k < end; ++k) {
      const RichSpan& sp = spans_[k];
      ImU32 col = Col(sp.color, alpha);
      dl->AddText(font, size, {x, y}, col, sp.text.c_str());
      if (sp.bold) dl->AddText(font, size, {x + bold, y}, col, sp.text.c_str());
      // Advances by the same terms that were summed into w, bold shift included; if the two
      // differed, centred and right-aligned lines would sit off their place.
      x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, sp.text.c_str()).x + (sp.bold ? bold : 0.0f);
    }
    y += size;
    i = end;
  }
}

void UiPainter::DrawWorldLabels(const UiTree& tree, const Mat4& viewProj, const Vec3& cameraPos,
                                ImDrawList* dl) {
  const auto& labels = tree.WorldLabels();
  // Indices are sorted because the tree is const and its labels cannot be reordered.
  order_.clear();
  for (size_t i = 0; i < labels.size(); ++i) order_.push_back(static_cast<int>(i));
  // Farthest first, so a nearer label is drawn later and covers those behind it.
  std::sort(order_.begin(), order_.end(), [&](int a, int b) {
    return glm::distance(labels[static_cast<size_t>(a)].position, cameraPos) >
           glm::distance(labels[static_cast<size_t>(b)].position, cameraPos);
  });
  const float w = static_cast<float>(tree.Width()), h = static_cast<float>(tree.Height());
  for (int i : order_) {
    const WorldLabel& l = labels[static_cast<size_t>(i)];
    Vec2 p;
    if (l.label->text.empty() || !ProjectToScreen(viewProj, l.position, w, h, p)) continue;
    // The floor keeps the division below finite for a label at the camera. On a 720-pixel screen,
    // fontSize 20 at distance 20 comes out at 10 pixels.
    float dist = std::max(0.1f, glm::distance(l.position, cameraPos));
    // fontSize is the height at 10 units away on a 720-pixel-high screen.
    float size = std::clamp(l.label->fontSize * 10.0f / dist * h / 720.0f, 4.0f, h * 0.6f);
    // A label just above the view (the countdown over a car seen from the chase camera) is held
    // at the top edge rather than lost; one far outside the view stays unseen.
    if (p.y < size * 1.1f && p.y > -h) p.y = size * 1.1f;
    // The rectangle is centred on p and twice the screen wide, so a label near the side keeps its
    // centre, and only text wider than two screens is shrunk to fit.
    DrawText(dl, l.label->text.c_str(), size, {p.x - w, p.y - size, 2.0f * w, 2.0f * size}, TextAlign::Center,
             l.label->color, true);
  }
}

void UiPainter::DrawElement(const UiElement& e, const UiInput& input, ImDrawList* dl, double seconds) {
  const PixelRect& r = e.rect;
  const float s = e.scale;
  float alpha = e.alpha;
  if (alpha <= 0.001f) return;
  // Halves the opacity of all this element draws, its label included: 0.8 becomes 0.4. Children
  // are elements of their own and keep the alpha the tree gave them.
  if (e.button && !e.button->interactable) alpha *= 0.5f;
  const bool pressed = e.button && e.button->IsPressed();

  // Background: the element's image, or a default frame for controls without one.
  if (e.image) {
    // A copy, so the pressed shade never reaches the widget's stored colour.
    Color c = e.image->color;
    if (pressed) c = Shade(c, 0.72f);
    if (e.image->sprite == "needle" && e.object)
      DrawNeedle(dl, *e.object, r, Col(c, alpha));
    else if (e.image->sprite == "hue-strip")
      DrawHueStrip(dl, r, alpha * c.w);
    else if (e.image->sprite == "saturation-brightness")
      DrawSaturationBrightness(dl, r, c, alpha * c.w);
    else
      DrawSprite(dl, e.image->sprite, r, Col(c, alpha), s);
  } else if (e.button || e.dropdown || e.input) {
    // Inputs get a pale frame, buttons and dropdowns a dark one. An element with an image never
    // comes here, even if that image is fully transparent.
    Color bg = e.input ? Color(0.95f, 0.95f, 0.95f, 0.92f) : Color(0.12f, 0.14f, 0.18f, 0.78f);
    if (pressed) bg = Color(0.25f, 0.3f, 0.4f, 0.9f);
    dl->AddRectFilled(Min(r), Max(r), Col(bg, alpha), 8.0f * s);
    dl->AddRect(Min(r), Max(r), Col(Color(1, 1, 1, 0.35f), alpha), 8.0f * s, 0, std::max(1.0f, 1.5f * s));
  }

  if (e.map) DrawMap(*e.map, r, alpha, s, dl);

  if (e.toggle) {
    // The box is 80% of the height, counting at most 40 reference pixels of it: at scale 1 a row
    // 60 high gets 32 and one 30 high gets 24.
    float box = std::min(r.height, 40.0f * s) * 0.8f;
    ImVec2 a{r.x + 2.0f * s, r.y + (r.height - box) * 0.5f}, b{a.x + box, a.y + box};
    dl->AddRectFilled(a, b, Col(Color(0.95f, 0.95f, 0.95f, 1), alpha), 4.0f * s);
    if (e.toggle->IsOn()) {
      ImU32 ck = Col(Color(0.1f, 0.55f, 0.2f, 1), alpha);
      float t = std::max(2.0f, box * 0.14f);
      // Both strokes of the tick meet at (0.42, 0.75) of the box; move that point in both calls or
      // the tick breaks apart.
      dl->AddLine({a.x + box * 0.2f, a.y + box * 0.52f}, {a.x + box * 0.42f, a.y + box * 0.75f}, ck, t);
      dl->AddLine({a.x + box * 0.42f, a.y + box * 0.75f}, {a.x + box * 0.82f, a.y + box * 0.25f}, ck, t);
    }
    if (!e.toggle->label.empty())
      DrawText(dl, e.toggle->label.c_str(), r.height * 0.5f, {b.x + 8.0f * s, r.y, r.width, r.height},
               TextAlign::Left, Color(1, 1, 1, alpha));
  }

  if (e.dropdown) {
    float k = r.height * 0.16f;
    // In a box of 200 x 40 the arrow is centred 18 pixels from the right edge. The text below
    // gives up one box height of width, which leaves the arrow its room.
    ImVec2 c{r.x + r.width - r.height * 0.45f, r.y + r.height * 0.5f};
    dl->AddTriangleFilled({c.x - k, c.y - k * 0.5f}, {c.x + k, c.y - k * 0.5f}, {c.x, c.y + k * 0.7f},
                          Col(Color(1, 1, 1, 0.9f), alpha));
    if (!e.dropdown->CaptionLabel())
      DrawText(dl, e.dropdown->SelectedText().c_str(), r.height * 0.5f,
               {r.x + 10.0f * s, r.y, r.width - r.height, r.height}, TextAlign::Left, Color(1, 1, 1, alpha));
  }

  if (e.input) {
    Color bgc = e.image ? e.image->color : Color(0.95f, 0.95f, 0.95f, 1);
    // Dark text on a light background and light on dark, judged by the image's colour or, without
    // an image, by the pale default frame.
    Color fg = Luma(bgc) > 0.5f ? Color(0.08f, 0.08f, 0.1f, alpha) : Color(1, 1, 1, alpha);
    Vec4 box{r.x + 10.0f * s, r.y, r.width - 20.0f * s, r.height};
    const char* text = e.input->Text().c_str();
    // Fitted here because the scroll shift and the caret need the final width. DrawText is
    // therefore called with fit off, or it could shrink the text again and part it from the caret.
    const float size = FittedSize(text, r.height * 0.55f, box.z);
    const float w = fonts_->Pick(size)->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
    const bool focused = input.Focused() == e.input;
    // Still too wide: the field being typed into shows the end of the text, where the typing is.
    if (focused && w > box.z) box.x -= w - box.z;
    // Long or shifted text would spill out of the field without this. The last argument intersects
    // with the clip already set, so an enclosing table's viewport still holds.
    dl->PushClipRect(Min(r), Max(r), true);
    DrawText(dl, text, size, box, TextAlign::Left, fg, false, false);
    // The caret blinks: visible for the first 0.6 of each second.
    if (focused && std::fmod(seconds, 1.0) < 0.6) {
      // Just behind the text, but held 4 pixels inside the right edge so that the field's clip
      // does not cut it off.
      float x = std::min(box.x + w + 2.0f, r.x + r.width - 4.0f);
      dl->AddLine({x, r.y + r.height * 0.2f}, {x, r.y + r.height * 0.8f}, Col(fg), std::max(1.0f, 2.0f * s));
    }
    dl->PopClipRect();
  }

  if (e.label && !e.label->text.empty()) {
    Color c = e.label->color;
    // The label's own opacity and the element's multiply. DrawRich is given alpha separately
    // instead, since each span brings its own colour.
    c.w *= alpha;
    DrawText(dl, e.label->text.c_str(), e.label->fontSize * s, V(r), e.label->align, c);
  }
  if (e.richLabel && !e.richLabel->text.empty())
    DrawRich(dl, e.richLabel->text.c_str(), e.richLabel->fontSize * s, V(r), e.richLabel->align,
             e.richLabel->color, alpha);
}

void UiPainter::DrawWidgets(const UiTree& tree, const UiInput& input, ImDrawList* dl, double seconds) {
  const PixelRect screen{0.0f, 0.0f, static_cast<float>(tree.Width()), static_cast<float>(tree.Height())};
  for (const UiElement& e : tree.Elements()) {
    // Most elements reach to the whole screen and need no clip of their own; an empty clip means
    // nothing could show, so the element is skipped before anything is pushed.
    const bool clipped = !(e.clip == screen);
    if (clipped) {
      if (e.clip.width <= 0.0f || e.clip.height <= 0.0f) continue;
      dl->PushClipRect(Min(e.clip), Max(e.clip), true);
    }
    DrawElement(e, input, dl, seconds);
    if (clipped) dl->PopClipRect();
  }
  // The open list comes after the loop, so no later element covers it and no element's clip cuts
  // it.
  int open = input.OpenDropdownIndex(tree);
  if (open < 0) return;
  const UiElement& e = tree.Elements()[static_cast<size_t>(open)];
  const Dropdown& d = *e.dropdown;
  const int n = static_cast<int>(d.options.size());
  if (n == 0) return;
  // The panel spans from the first item's upper left to the last one's lower right, which counts
  // on items running downwards by index. The check above ensures that item n - 1 exists.
  PixelRect first = DropdownItemRect(e.rect, 0, n, screen.height),
            last = DropdownItemRect(e.rect, n - 1, n, screen.height);
  dl->AddRectFilled(Min(first), Max(last), Col(Color(0.1f, 0.12f, 0.16f, 0.96f)), 6.0f * e.scale);
  for (int i = 0; i < n; ++i) {
    PixelRect r = DropdownItemRect(e.rect, i, n, screen.height);
    // The highlight goes under the option's text. A value outside the list matches no row, and
    // nothing is highlighted.
    if (i == d.Value())
      dl->AddRectFilled(Min(r), Max(r), Col(Color(0.25f, 0.45f, 0.8f, 0.9f)), 6.0f * e.scale);
    DrawText(dl, d.options[static_cast<size_t>(i)].c_str(), r.height * 0.5f,
             {r.x + 12.0f * e.scale, r.y, r.width - 24.0f * e.scale, r.height}, TextAlign::Left, Color(1.0f));
  }
  dl->AddRect(Min(first), Max(last), Col(Color(1, 1, 1, 0.4f)), 6.0f * e.scale, 0, 1.5f);
}

void UiPainter::DrawAds(const AdOverlay& overlay, int width, int height, ImDrawList* dl) {
  const float s = static_cast<float>(height) / 720.0f;
  for (const auto& b : overlay.Banners()) {
    const PixelRect r = AdOverlay::BannerRect(b, width, height);
    // Drawn height over nominal height: a banner of 50 drawn 75 high gives 1.5 and a caption of 21
    // pixels. The floor of 1 avoids dividing by zero.
    const float k = r.height / std::max(1.0f, static_cast<float>(b.height));
    ImVec2 a{r.x, r.y}, z{r.x + r.width, r.y + r.height};
    dl->AddRectFilled(a, z, Col(Color(0.95f, 0.93f, 0.85f, 1)));
    dl->AddRect(a, z, Col(Color(0.4f, 0.4f, 0.4f, 1)), 0.0f, 0, std::max(1.0f, k));
    // Built in a member string, so its storage is reused from banner to banner and frame to frame.
    text_.assign("Ad  ").append(b.caption);
    DrawText(dl, text_.c_str(), 14.0f * k, {r.x + 6 * k, r.y, r.width - 12 * k, r.height}, TextAlign::Center,
             Color(0.2f, 0.2f, 0.2f, 1));
  }
  // Drawn after the banners so that its nearly opaque sheet covers them.
  if (const auto* top = overlay.TopFullScreen()) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    dl->AddRectFilled({0, 0}, {w, h}, Col(Color(0.08f, 0.09f, 0.12f, 0.97f)));
    DrawText(dl, "Advertisement", 46.0f * s, {0, h * 0.3f, w, 60 * s}, TextAlign::Center, Color(1.0f));
    DrawText(dl, top->caption.c_str(), 22.0f * s, {0, h * 0.45f, w, 30 * s}, TextAlign::Center,
             Color(0.8f, 0.8f, 0.8f, 1));
    // A square of 50 reference pixels, 10 in from the top right corner; a rounding of 25 makes it
    // a disc. At a height of 1080 that is 75 pixels, inset by 15. Presses are judged in
    // UiInput::RouteOverlay, so the two must agree on the place.
    ImVec2 a{w - 60.0f * s, 10.0f * s}, z{w - 10.0f * s, 60.0f * s};
    dl->AddRectFilled(a, z, Col(Color(0.9f, 0.9f, 0.9f, 1)), 25.0f * s);
    float k = 12.0f * s;
    ImVec2 c{(a.x + z.x) * 0.5f, (a.y + z.y) * 0.5f};
    ImU32 x = Col(Color(0.1f, 0.1f, 0.1f, 1));
    dl->AddLine({c.x - k, c.y - k}, {c.x + k, c.y + k}, x, 3.0f * s);
    dl->AddLine({c.x - k, c.y + k}, {c.x + k, c.y - k}, x, 3.0f * s);
  }
}

}  // namespace gr
