// What the platform says about the device: its language, and the browser it can open.
#pragma once

#include <optional>
#include <string>

namespace gr {

enum class SystemLanguage { English, Russian, Other };

/// The device's preferred language: SDL's preferred locales, else LC_ALL, LC_MESSAGES, LANG.
SystemLanguage DetectSystemLanguage();
/// Parses "en", "ru" (the --lang option); nullopt for anything else.
std::optional<SystemLanguage> ParseLanguage(const std::string& code);
/// Maps a locale text such as "ru_RU.UTF-8" or "en-GB" to a language.
SystemLanguage LanguageFromLocale(const std::string& locale);

}  // namespace gr
