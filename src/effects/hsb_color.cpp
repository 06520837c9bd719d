/*
 * Converts between RGBA and hue, saturation and brightness by way of the six sectors of the colour
 * circle. FromColor finds the hue from the strongest channel and the gaps between the three;
 * ToColor splits it again into a sector and a fraction. Alpha passes through both unclamped.
 */
#include "effects/hsb_color.hpp"

#include <algorithm>
#include <cmath>

namespace gr {

HSBColor HSBColor::FromColor(const Color& c) {
  const float r = std::clamp(c.x, 0.0f, 1.0f), g = std::clamp(c.y, 0.0f, 1.0f),
              b = std::clamp(c.z, 0.0f, 1.0f);
  const float max = std::max({r, g, b});
  const float min = std::min({r, g, b});
  const float delta = max - min;
  HSBColor out(0.0f, 0.0f, max, c.w);
  // Leaving here also keeps the divisions by max and delta below off zero.
  if (max <= 0.0f || delta <= 0.0f) return out;
  out.s = delta / max;
  float hue;  // in sixths of the circle
  if (max == r)
    hue = (g - b) / delta;
  else if (max == g)
    hue = 2.0f + (b - r) / delta;
  else
    hue = 4.0f + (r - g) / delta;
  hue /= 6.0f;
  // Red strongest with more blue than green gives a negative hue: (1, 0, 0.5) yields -0.5 / 6 =
  // -0.083, wrapped to 0.917.
  if (hue < 0.0f) hue += 1.0f;
  out.h = hue;
  return out;
}

Color HSBColor::ToColor() const {
  const float hue = std::clamp(h, 0.0f, 1.0f), sat = std::clamp(s, 0.0f, 1.0f),
              bri = std::clamp(b, 0.0f, 1.0f);
  if (sat <= 0.0f) return {bri, bri, bri, a};
  float sector = hue * 6.0f;
  // A hue of 1 would otherwise reach the default case and come out as magenta.
  if (sector >= 6.0f) sector = 0.0f;
  const int i = static_cast<int>(std::floor(sector));
  const float f = sector - static_cast<float>(i);
  const float p = bri * (1.0f - sat);
  const float q = bri * (1.0f - sat * f);
  const float t = bri * (1.0f - sat * (1.0f - f));
  switch (i) {
    case 0:
      return {bri, t, p, a};
    case 1:
      return {q, bri, p, a};
    case 2:
      return {p, bri, t, a};
    case 3:
      return {p, q, bri, a};
    case 4:
      return {t, p, bri, a};
    default:
      return {bri, p, q, a};
  }
}

}  // namespace gr
