/*
 * Turns locale texts and short language codes into the few languages told apart here.
 * DetectSystemLanguage asks its sources in order and passes the first non-empty one to
 * LanguageFromLocale, so that source decides even when the result is Other.
 */
#include "platform/system_info.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace gr {

SystemLanguage LanguageFromLocale(const std::string& locale) {
  if (locale.size() < 2) return SystemLanguage::Other;
  std::string code{static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0]))),
                   static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1])))};
  // A third letter means a longer code: "eng" is Other, while "en", "en-GB" and "en_US" go on to
  // the comparison.
  if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) return SystemLanguage::Other;
  if (code == "ru") return SystemLanguage::Russian;
  if (code == "en") return SystemLanguage::English;
  return SystemLanguage::Other;
}

std::optional<SystemLanguage> ParseLanguage(const std::string& code) {
  if (code == "ru") return SystemLanguage::Russian;
  if (code == "en") return SystemLanguage::English;
  return std::nullopt;
}

SystemLanguage DetectSystemLanguage() {
  // LC_ALL and LC_MESSAGES override LANG; SDL builds its list on Unix from LANG and LANGUAGE
  // alone, so when either is set it speaks first.
  for (const char* var : {"LC_ALL", "LC_MESSAGES"})
    if (const char* v = std::getenv(var); v && *v) return LanguageFromLocale(v);
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // The text is copied before SDL_free, which releases the list together with the strings it
    // points to.
    std::string first = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    if (!first.empty()) return LanguageFromLocale(first);
  }
  if (const char* v = std::getenv("LANG"); v && *v) return LanguageFromLocale(v);
  return SystemLanguage::English;
}

}  // namespace gr
