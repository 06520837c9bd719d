// The browser build's standard library (LLVM 14's libc++) has std::from_chars for integers only;
// the build includes this header before every file, so the floating-point forms read the same
// text there as on the desktop: plain decimal or exponent form, "inf" and "nan", no leading blank
// or '+', and no hexadecimal.
#pragma once

#if defined(__EMSCRIPTEN__) && defined(__cplusplus) && !defined(__cpp_lib_to_chars)

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

namespace gr_browser {

template <class T, T (*read)(const char*, char**)>
from_chars_result ReadFloat(const char* first, const char* last, T& value) {
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
    return {first, errc::invalid_argument};
  std::string text(first, last);
  // A "0x" prefix is hexadecimal to strtod but the end of the number "0" to from_chars.
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
    text.resize(sign + 1);
  char* end = nullptr;
  errno = 0;
  const T parsed = read(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  if (errno == ERANGE) return {ptr, errc::result_out_of_range};
  value = parsed;
  return {ptr, errc()};
}

}  // namespace gr_browser

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return gr_browser::ReadFloat<float, strtof>(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return gr_browser::ReadFloat<double, strtod>(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, long double& value) {
  return gr_browser::ReadFloat<long double, strtold>(first, last, value);
}

}  // namespace std

#endif
