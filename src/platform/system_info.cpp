#include "platform/system_info.hpp"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

namespace gr {

SystemLanguage LanguageFromLocale(const std::string& locale) {
  if (locale.size() < 2) return SystemLanguage::Other;
  std::string code{static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0]))),
                   static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1])))};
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
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string first = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    if (!first.empty()) return LanguageFromLocale(first);
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") return LanguageFromLocale(v);
  }
  return SystemLanguage::English;
}

}  // namespace gr
