/*
 * Splits label text into styled runs in one pass from left to right, cutting at each line break
 * and each recognised tag. A bold count, a colour stack and a pending line-break flag hold the
 * current style; a run takes its style when it is flushed, so the flush has to come before a tag
 * changes them. StripRichText runs the same parser and joins the pieces, so both agree on what
 * counts as a tag.
 */
#include "platform/render/rich_text.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace gr {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> ParseColor(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    v.remove_prefix(1);
    if (v.size() != 3 && v.size() != 6 && v.size() != 8) return std::nullopt;
    int d[8];
    for (size_t i = 0; i < v.size(); ++i)
      if ((d[i] = HexDigit(v[i])) < 0) return std::nullopt;
    // One digit covers 0 to 15, so 8 gives 8 / 15, the same as 88 in the long form (136 / 255).
    if (v.size() == 3) return Color(d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1.0f);
    // Starting from 1 keeps the colour opaque when six digits fill just three channels.
    Color c(1.0f);
    for (size_t i = 0; i < v.size() / 2; ++i)
      c[static_cast<int>(i)] = static_cast<float>(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f;
    return c;
  }
  struct Named {
    const char* name;
    Color c;
  };
  static const Named kNames[] = {
      {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},     {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}};
  for (const auto& n : kNames)
    if (v == n.name) return n.c;
  return std::nullopt;
}

bool LooksLikeTag(std::string_view tag) {
  // A tag is a name (optionally closing, optionally with =value); "a < b > c" is just text.
  if (tag.empty()) return false;
  size_t i = tag[0] == '/' ? 1 : 0;
  if (i >= tag.size() || !std::isalpha(static_cast<unsigned char>(tag[i]))) return false;
  // The scan stops at '=', so the value may hold anything, while a space or a slash in the name
  // makes it plain text.
  for (; i < tag.size() && tag[i] != '='; ++i)
    if (!std::isalnum(static_cast<unsigned char>(tag[i])) && tag[i] != '-') return false;
  return true;
}

}  // namespace

void ParseRichText(std::string_view text, const Color& base, std::vector<RichSpan>& out) {
  // Spans are reused from the last call (their strings keep their capacity): labels are parsed
  // every frame.
  size_t used = 0;
  auto push = [&](std::string_view t, const Color& c, bool b, bool nl) {
    if (used == out.size()) out.emplace_back();
    RichSpan& sp = out[used++];
    sp.text.assign(t);
    sp.color = c;
    sp.bold = b;
    sp.newLine = nl;
  };
  // A fixed colour stack: nesting deeper than it keeps the innermost colour it holds.
  constexpr int kDepth = 16;
  Color colors[kDepth] = {base};
  // pushed counts open colour tags and depth is its clamped index: after 17 opens and two closes
  // both are 15, so closing tags still pair up.
  int depth = 0, pushed = 0;
  int bold = 0;
  bool newLine = false;
  size_t start = 0;  // the current run of plain text is text[start, i)
  // An empty run leaves newLine set, so in a break followed by <b>x the mark waits for x.
  auto flush = [&](size_t end) {
    if (end > start) {
      push(text.substr(start, end - start), colors[depth], bold > 0, newLine);
      newLine = false;
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      flush(i);
      if (newLine) push("", colors[depth], bold > 0, true);  // an empty line keeps its place
      newLine = true;
      start = ++i;
      continue;
    }
    if (c == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        if (LooksLikeTag(tag)) {
          flush(i);
          if (tag == "b") {
            ++bold;
          } else if (tag == "/b") {
            if (bold > 0) --bold;
          } else if (tag.substr(0, 6) == "color=") {
            // An unreadable colour repeats the current one, so its closing tag pops this entry and
            // not an outer one.
            Color next = ParseColor(tag.substr(6)).value_or(colors[depth]);
            if (++pushed < kDepth) colors[pushed] = next;
            depth = std::min(pushed, kDepth - 1);
          } else if (tag == "/color") {
            if (pushed > 0) --pushed;
            depth = std::min(pushed, kDepth - 1);
          }
          // Unknown tags end up here too: they vanish, but still split the run.
          start = i = close + 1;
          continue;
        }
      }
    }
    ++i;
  }
  flush(i);
  // Text ending in a line break keeps that break as a last, empty span.
  if (newLine) push("", colors[depth], bold > 0, true);
  out.resize(used);
}

std::string StripRichText(std::string_view text) {
  std::vector<RichSpan> spans;
  ParseRichText(text, Color(1.0f), spans);
  std::string s;
  for (const auto& sp : spans) {
    if (sp.newLine) s += '\n';
    s += sp.text;
  }
  return s;
}

}  // namespace gr
