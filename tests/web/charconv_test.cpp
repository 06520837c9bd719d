// The browser build's floating-point from_chars (platform/browser_charconv.hpp) against what the
// desktop's reads: built with emscripten and run with node by tools/setup.sh web-test.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// What one input must give. In rows that expect an error the value is a filler, because the loop
// compares it only when the expected error is empty.
struct Case {
  const char* text;
  std::errc error;
  size_t used;  // characters read
  double value;
};

}  // namespace

int main() {
  const double inf = HUGE_VAL;
  // Reading stops at the first character that does not fit: "2e-3x" uses 4, and "0x10" uses 1
  // because the default format takes no hex prefix. A leading plus or space is refused with
  // nothing used, while an overflowing number is still consumed whole, hence 5 for "1e999".
  const Case cases[] = {
      {"1.5", std::errc(), 3, 1.5},
      {"-0.25e2", std::errc(), 7, -25.0},
      {"2e-3x", std::errc(), 4, 0.002},
      {"7", std::errc(), 1, 7.0},
      {".5", std::errc(), 2, 0.5},
      {"inf", std::errc(), 3, inf},
      {"-infinity", std::errc(), 9, -inf},
      {"0x10", std::errc(), 1, 0.0},
      {"+1", std::errc::invalid_argument, 0, 0.0},
      {" 1", std::errc::invalid_argument, 0, 0.0},
      {"", std::errc::invalid_argument, 0, 0.0},
      {"abc", std::errc::invalid_argument, 0, 0.0},
      {"1e999", std::errc::result_out_of_range, 5, 0.0},
  };
  int failed = 0;
  for (const Case& c : cases) {
    double d = 0.0;
    float f = 0.0f;
    const char* end = c.text + std::strlen(c.text);
    auto rd = std::from_chars(c.text, end, d);
    auto rf = std::from_chars(c.text, end, f);
    const bool valueOk = c.error != std::errc() || d == c.value;
    const bool floatOk = c.error != std::errc() || f == static_cast<float>(c.value);
    // Float results are left out of the out-of-range row, where only the double's error and length
    // count.
    if (rd.ec != c.error || static_cast<size_t>(rd.ptr - c.text) != c.used || !valueOk ||
        (c.error != std::errc::result_out_of_range && (rf.ec != c.error || !floatOk))) {
      std::printf("from_chars(\"%s\"): error %d, %zu characters, %g (float %g)\n", c.text,
                  static_cast<int>(rd.ec), static_cast<size_t>(rd.ptr - c.text), d, static_cast<double>(f));
      ++failed;
    }
  }
  std::printf("charconv: %d of %zu cases failed\n", failed, sizeof cases / sizeof cases[0]);
  // A nonzero exit status lets the calling script notice a failure.
  return failed == 0 ? 0 : 1;
}
