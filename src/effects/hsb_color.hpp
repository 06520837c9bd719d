// HSBColor: a colour as hue, saturation, brightness and alpha, each 0..1 (hue 0 and 1 are red),
// with conversions to and from the RGBA colour value.
#pragma once

#include "platform/math.hpp"

namespace gr {

struct HSBColor {
  float h = 0.0f;
  float s = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  HSBColor() = default;
  HSBColor(float hue, float saturation, float brightness, float alpha = 1.0f)
      : h(hue), s(saturation), b(brightness), a(alpha) {}

  /// Grey colours get hue 0, black gets saturation 0 as well.
  static HSBColor FromColor(const Color& c);
  /// Each component is taken into 0..1 first (a hue of exactly 1 is red, like 0).
  Color ToColor() const;

  bool operator==(const HSBColor&) const = default;
};

}  // namespace gr
