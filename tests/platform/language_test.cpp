// Which language the device asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/engine.hpp"
#include "platform/system_info.hpp"

namespace gr {
namespace {

using L = SystemLanguage;

// Case and region don't matter, but the code must end after two letters, at a separator or the end
// of the text. So "ru_UA" is Russian while "rus" and "russian" are Other.
TEST(Language, FromLocaleReadsTheTwoLetterCode) {
  const std::vector<std::pair<std::string, L>> cases = {
      {"ru_RU.UTF-8", L::Russian},
      {"ru-RU", L::Russian},
      {"ru", L::Russian},
      {"RU_ru", L::Russian},
      {"ru_UA", L::Russian},
      {"ru@petr1708", L::Russian},
      {"en_US.UTF-8", L::English},
      {"en-GB", L::English},
      {"EN", L::English},
      {"de_DE", L::Other},
      {"uk_UA", L::Other},
      {"rus", L::Other},
      {"russian", L::Other},
      {"r", L::Other},
      {"", L::Other},
      {"C", L::Other},
      {"C.UTF-8", L::Other},
      {"POSIX", L::Other},
  };
  for (auto& [locale, expected] : cases)
    EXPECT_EQ(LanguageFromLocale(locale), expected) << '"' << locale << '"';
}

// Stricter than LanguageFromLocale: exact lower-case codes only, and anything else gives no value
// instead of Other.
TEST(Language, ParseTakesOnlyTheTwoCodes) {
  EXPECT_EQ(ParseLanguage("ru"), L::Russian);
  EXPECT_EQ(ParseLanguage("en"), L::English);
  for (const char* bad : {"", "RU", "de", "russian", "ru_RU"})
    EXPECT_EQ(ParseLanguage(bad), std::nullopt) << bad;
}

// Puts the locale variables as asked for one scope, the others unset, and restores them.
class LocaleEnv {
 public:
  LocaleEnv(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* var : kVars) {
      const char* v = std::getenv(var);
      // Copied into a string before the unsetenv below, as the pointer from getenv may not outlive
      // a change to the environment. Unset is kept apart from empty, so each variable can be put
      // back as it was.
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(var);
    }
    if (lcAll) setenv("LC_ALL", lcAll, 1);
    if (lcMessages) setenv("LC_MESSAGES", lcMessages, 1);
    if (lang) setenv("LANG", lang, 1);
  }
  ~LocaleEnv() {
    // saved_ was filled in the order of kVars, so the same index fits both.
    for (size_t i = 0; i < std::size(kVars); ++i)
      saved_[i] ? setenv(kVars[i], saved_[i]->c_str(), 1) : unsetenv(kVars[i]);
  }

 private:
  // LANGUAGE has no constructor argument. It is listed so that the machine's own value is cleared
  // during a test and restored after it.
  static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  std::vector<std::optional<std::string>> saved_;
};

// LC_ALL wins over LC_MESSAGES, which wins over LANG. With none set the answer is English, whereas
// a set but unsupported locale such as de_DE gives Other.
TEST(Language, DetectionFollowsTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    L expected;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, "ru_RU.UTF-8", L::Russian},
      {nullptr, nullptr, "en_US.UTF-8", L::English},
      {nullptr, nullptr, "de_DE.UTF-8", L::Other},
      {"ru_RU.UTF-8", nullptr, "en_US.UTF-8", L::Russian},
      {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", L::Russian},
      {"en_GB.UTF-8", nullptr, "ru_RU.UTF-8", L::English},
      {"en_GB.UTF-8", "ru_RU.UTF-8", nullptr, L::English},
      {nullptr, nullptr, nullptr, L::English},
  };
  for (auto& c : cases) {
    // Destroyed at the end of each pass, so every case starts from the real environment.
    LocaleEnv env(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(DetectSystemLanguage(), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "") << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "")
        << " LANG=" << (c.lang ? c.lang : "");
  }
  // Only Russian is ruled out here, so either English or Other is accepted for the C locale.
  LocaleEnv c(nullptr, nullptr, "C.UTF-8");
  EXPECT_NE(DetectSystemLanguage(), L::Russian);
}

TEST(Language, TheOptionOverridesTheDevice) {
  // Must stay in scope while both engines are made, so that the second is English despite a
  // Russian device.
  LocaleEnv env(nullptr, nullptr, "ru_RU.UTF-8");
  EXPECT_EQ(Engine().Language(), L::Russian);
  EngineOptions options;
  options.language = L::English;
  EXPECT_EQ(Engine(options).Language(), L::English);
}

}  // namespace
}  // namespace gr
