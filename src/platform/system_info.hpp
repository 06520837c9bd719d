// What the platform says about the device: its language, and the browser it can open.
#pragma once

#include <optional>
#include <string>

namespace gr {

enum class SystemLanguage { English, Russian, Other };

/// The device's preferred language: LC_ALL or LC_MESSAGES when set (they override everything on
/// Unix), else the first of SDL's preferred locales, else LANG, else English.
SystemLanguage DetectSystemLanguage();
/// Parses "en", "ru" (the --lang option); nullopt for anything else.
std::optional<SystemLanguage> ParseLanguage(const std::string& code);
/// Maps a locale text such as "ru_RU.UTF-8" or "en-GB" to a language by its two-letter code;
/// "C", "POSIX", three-letter codes and anything unknown are Other.
SystemLanguage LanguageFromLocale(const std::string& locale);

}  // namespace gr
