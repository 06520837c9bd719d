// Fuzzes the translation lookup: any bytes, in either language, before and after the dictionary
// is built. A text is either a dictionary key (then it comes back as its Russian text in "ru") or
// comes back unchanged; translating twice changes nothing more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "localisation/localizer.hpp"

using gr::Localizer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  Localizer::dictionary.reset();
  Localizer::currentLanguage.reset();
  // Before any Localizer started: every text is its own translation.
  if (Localizer::GetTranslation(text) != text) std::abort();

  if (mode & 1) Localizer::currentLanguage = (mode & 2) ? "ru" : "en";
  if (mode & 4) Localizer::currentLanguage = text;  // a language code nobody knows
  Localizer::InitializeDictionary();

  const std::string once = Localizer::GetTranslation(text);
  const bool russian = Localizer::currentLanguage == std::optional<std::string>("ru");
  const bool isKey = Localizer::dictionary->count(text) != 0;
  if (!russian || !isKey) {
    if (once != text) std::abort();
  } else if (once.empty() || once == text) {
    std::abort();
  }
  // A translated text is no key: translating it again changes nothing.
  if (Localizer::GetTranslation(once) != once) std::abort();
  if (Localizer::GetTranslation(std::optional<std::string>()).has_value()) std::abort();
  return 0;
}
