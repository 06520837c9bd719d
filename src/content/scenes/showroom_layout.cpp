#include "content/scenes/showroom_layout.hpp"

#include <algorithm>
#include <cmath>

namespace gr {
namespace {

// Below this width-to-height ratio the side panels would squeeze the showcase out of the middle.
constexpr float kStackBelowAspect = 1.3f;
constexpr float kFieldOfView = 50.0f;
// How far in front of the camera the two rig labels stand.
constexpr float kLabelDepth = 8.0f;
// Sizes in reference pixels.
constexpr float kPanelWidth = 280.0f, kPanelHeight = 310.0f, kMargin = 24.0f;
constexpr float kTitleSize = 60.0f, kSubtitleSize = 30.0f;

// A world label at `depth` in front of the camera that shows at screen row `y` (pixels) with
// glyphs `pixels` high, on a screen `height` pixels high.
RigLabelPlacement RigLabel(float y, float pixels, float height, float fovDegrees) {
  const float tanHalf = std::tan(glm::radians(fovDegrees) * 0.5f);
  const float up = kLabelDepth * tanHalf * (1.0f - 2.0f * y / height);
  RigLabelPlacement l;
  l.localPosition = {0.0f, up, kLabelDepth};
  // The painter draws fontSize * 10 / distance pixels per 720 of screen height.
  const float distance = std::sqrt(up * up + kLabelDepth * kLabelDepth);
  l.fontSize = pixels * distance / 10.0f * 720.0f / height;
  return l;
}

}  // namespace

namespace {
// A ring of points round the vertical axis.
void Ring(std::vector<Vec3>& out, float radius, float y, int n = 24) {
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    out.push_back({radius * std::cos(a), y, radius * std::sin(a)});
  }
}
}  // namespace

const ShowcaseExtent& CarShowcaseExtent() {
  // The whole turntable, and the car on it at any turn: the longest car reaches 2.2 m from the
  // middle, the tallest 2 m up.
  static const ShowcaseExtent e = [] {
    ShowcaseExtent x;
    Ring(x.outline, 2.75f, 0.0f);
    Ring(x.outline, 2.7f, 0.16f);
    Ring(x.outline, 2.3f, 1.0f);
    Ring(x.outline, 2.3f, 2.0f);
    x.pitch = 13.0f;
    return x;
  }();
  return e;
}

const ShowcaseExtent& TrackShowcaseExtent() {
  // The map table's top and the model's board on it, with its scenery standing on it.
  static const ShowcaseExtent e = [] {
    ShowcaseExtent x;
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        x.outline.push_back({sx * 1.45f, 0.85f, sz * 1.45f});
        x.outline.push_back({sx * 1.3f, 1.35f, sz * 1.3f});
      }
    x.pitch = 50.0f;
    return x;
  }();
  return e;
}

const WidgetPlacement* ShowroomLayout::Find(const std::string& name) const {
  for (const WidgetPlacement& w : widgets)
    if (w.name == name) return &w;
  return nullptr;
}

StageFraming FrameShowcase(const ShowcaseExtent& e, const PixelRect& area, float width, float height,
                           float fovDegrees) {
  width = std::max(width, 1.0f);
  height = std::max(height, 1.0f);
  if (e.outline.empty()) return {};
  const float tanV = std::tan(glm::radians(fovDegrees) * 0.5f);
  const float tanH = tanV * width / height;
  // The area in tangents of the view (x right, y up).
  const float left = tanH * (2.0f * area.x / width - 1.0f);
  const float right = tanH * (2.0f * (area.x + area.width) / width - 1.0f);
  const float top = tanV * (1.0f - 2.0f * area.y / height);
  const float bottom = tanV * (1.0f - 2.0f * (area.y + area.height) / height);
  // The camera looks along +Z, pitched down; its axes.
  const float pitch = glm::radians(e.pitch);
  const Vec3 ahead{0.0f, -std::sin(pitch), std::cos(pitch)};
  const Vec3 up{0.0f, std::cos(pitch), std::sin(pitch)};
  const Vec3 across{1.0f, 0.0f, 0.0f};
  Vec3 centre(0.0f);
  for (const Vec3& p : e.outline) centre += p;
  centre /= static_cast<float>(e.outline.size());

  // The camera `d` behind the centre along the view and `lift` along its up axis: the outline's
  // extremes in tangents of the view.
  struct Spread {
    float lo, hi, l, r;
    bool behind;
  };
  auto spread = [&](float d, float lift) {
    const Vec3 eye = centre - ahead * d - up * lift;
    Spread s{1e9f, -1e9f, 1e9f, -1e9f, false};
    for (const Vec3& p : e.outline) {
      const Vec3 v = p - eye;
      const float z = glm::dot(v, ahead);
      if (z < 0.1f) {
        s.behind = true;
        continue;
      }
      const float ty = glm::dot(v, up) / z, tx = glm::dot(v, across) / z;
      s.lo = std::min(s.lo, ty);
      s.hi = std::max(s.hi, ty);
      s.l = std::min(s.l, tx);
      s.r = std::max(s.r, tx);
    }
    return s;
  };
  // The lift that centres the outline between the area's top and bottom, at distance d.
  auto centred = [&](float d) {
    float a = -d, b = d;
    for (int i = 0; i < 40; ++i) {
      const float m = 0.5f * (a + b);
      const Spread s = spread(d, m);
      // A larger lift lowers the camera, which moves everything up the screen.
      if ((s.hi - top) > (bottom - s.lo))
        b = m;
      else
        a = m;
    }
    return 0.5f * (a + b);
  };
  auto fits = [&](float d) {
    const Spread s = spread(d, centred(d));
    return !s.behind && s.hi <= top && s.lo >= bottom && s.l >= left && s.r <= right;
  };
  float near = 0.5f, far = 200.0f;
  for (int i = 0; i < 40; ++i) {
    const float m = 0.5f * (near + far);
    if (fits(m))
      far = m;
    else
      near = m;
  }
  const float d = far, lift = centred(far);
  const Vec3 eye = centre - ahead * d - up * lift;
  StageFraming f;
  f.distance = -eye.z;
  f.height = eye.y;
  // The FollowCamera looks at the point above its target on the view's line.
  f.lookHeight = eye.y - f.distance * std::tan(pitch);
  return f;
}

ShowroomLayout LayoutShowroom(int widthPixels, int heightPixels) {
  const float w = static_cast<float>(std::max(widthPixels, 1));
  const float h = static_cast<float>(std::max(heightPixels, 1));
  ShowroomLayout l;
  l.fieldOfView = kFieldOfView;
  l.stacked = w / h < kStackBelowAspect;
  // Wide screens scale with the height (720 reference rows); stacked ones fit 720 reference
  // columns across and 1280 rows down, whichever is tighter.
  l.uiScale = l.stacked ? std::min(h / 1280.0f, w / 720.0f) : h / 720.0f;
  l.canvasReferenceHeight = h / l.uiScale;
  const float s = l.uiScale;
  const float refW = w / s, refH = h / s;

  auto add = [&](const char* name, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size) {
    l.widgets.push_back({name, anchor, pivot, offset, size});
  };
  // The browsing buttons and the exit stay where thumbs and habits look for them.
  add("ButtonPrev", {0.5f, 1}, {0.5f, 1}, {-190, -28}, {110, 72});
  add("ButtonOk", {0.5f, 1}, {0.5f, 1}, {0, -28}, {200, 72});
  add("ButtonNext", {0.5f, 1}, {0.5f, 1}, {190, -28}, {110, 72});
  add("ButtonExit", {0, 0}, {0, 0}, {20, 20}, {140, 56});

  float titleY, subtitleY, freeTop, freeBottom, freeLeft, freeRight;
  if (!l.stacked) {
    add("ButtonPrivacyPolicy", {0, 1}, {0, 1}, {20, -20}, {200, 40});
    add("SelectText", {0.5f, 1}, {0.5f, 1}, {0, -112}, {640, 48});
    // The panels hang a little below the middle, clear of the title and the subtitle.
    add("CarPanel", {0, 0.5f}, {0, 0.5f}, {kMargin, 12}, {kPanelWidth, kPanelHeight});
    add("RacePanel", {1, 0.5f}, {1, 0.5f}, {-kMargin, 12}, {kPanelWidth, kPanelHeight});
    titleY = 110.0f;
    subtitleY = 166.0f;
    freeTop = 190.0f;
    freeBottom = refH - 112.0f - 48.0f - 6.0f;
    freeLeft = kMargin + kPanelWidth + 12.0f;
    freeRight = refW - freeLeft;
  } else {
    add("ButtonPrivacyPolicy", {0, 0}, {0, 0}, {20, 86}, {200, 40});
    add("SelectText", {0.5f, 1}, {0.5f, 1}, {0, -128 - kPanelHeight - 12}, {640, 48});
    add("CarPanel", {0, 1}, {0, 1}, {kMargin, -120}, {kPanelWidth, kPanelHeight});
    add("RacePanel", {1, 1}, {1, 1}, {-kMargin, -120}, {kPanelWidth, kPanelHeight});
    titleY = 176.0f;
    subtitleY = 234.0f;
    freeTop = 260.0f;
    freeBottom = refH - 128.0f - kPanelHeight - 12.0f - 48.0f - 6.0f;
    freeLeft = 16.0f;
    freeRight = refW - 16.0f;
  }
  l.freeArea = {freeLeft * s, freeTop * s, (freeRight - freeLeft) * s, (freeBottom - freeTop) * s};
  l.title = RigLabel(titleY * s, kTitleSize * s, h, l.fieldOfView);
  l.subtitle = RigLabel(subtitleY * s, kSubtitleSize * s, h, l.fieldOfView);
  l.car = FrameShowcase(CarShowcaseExtent(), l.freeArea, w, h, l.fieldOfView);
  l.track = FrameShowcase(TrackShowcaseExtent(), l.freeArea, w, h, l.fieldOfView);
  return l;
}

}  // namespace gr
