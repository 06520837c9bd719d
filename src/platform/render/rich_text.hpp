// Rich text of the labels: <b>…</b> and <color=…>…</color> are honoured, any other tag in
// angle brackets (<i>, <size=…>) is dropped, and text that only looks like a tag is kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace gr {

struct RichSpan {
  std::string text;
  Color color;
  bool bold = false;
  /// The span starts a new line (it follows a line break).
  bool newLine = false;
};

/// Splits `text` into spans of one style; `base` is the colour outside any <color> tag.
/// Colours: #RGB, #RRGGBB, #RRGGBBAA or the names red, green, blue, white, black, yellow, cyan,
/// magenta, grey/gray, orange.
void ParseRichText(std::string_view text, const Color& base, std::vector<RichSpan>& out);

/// The text without its tags.
std::string StripRichText(std::string_view text);

}  // namespace gr
