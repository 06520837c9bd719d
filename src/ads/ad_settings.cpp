/*
 * Fills the ad ids from a built-in table, then lays key=value text over them. Defaults, key lookup
 * and the key list all walk that table, so a new id needs a field and one row. Current goes
 * through LoadFile and Parse once and keeps the result; an unusable line costs a warning and
 * parsing goes on.
 */
#include "ads/ad_settings.hpp"

#include "platform/files.hpp"
#include "platform/log.hpp"

namespace gr {
namespace {

// Ties a file key to the member it fills; the pointer to member lets one loop write the fields
// without naming them.
struct Entry {
  std::string_view key;
  std::string AdSettings::*field;
  std::string_view builtIn;
};

// The one table of ad ids: the networks' test configuration. assets/ads.cfg carries the same
// values; a test keeps the two in step.
constexpr Entry kEntries[] = {
    {"first.appId", &AdSettings::firstAppId, "ca-app-pub-3940256099942544~3347511713"},
    {"first.testAdId", &AdSettings::firstTestAdId, "ca-app-pub-3940256099942544/6300978111"},
    {"first.startMenuAdUnitIdCorrect", &AdSettings::firstStartMenuAdUnitIdCorrect,
     "ca-app-pub-3940256099942544/2934735716"},
    {"first.resultsAdUnitId", &AdSettings::firstResultsAdUnitId, "ca-app-pub-3940256099942544/6300978112"},
    {"first.fullScreenAdUnitId", &AdSettings::firstFullScreenAdUnitId,
     "ca-app-pub-3940256099942544/1033173712"},
    {"second.bannerUnitId", &AdSettings::secondBannerUnitId, "demo-banner-320x50"},
    {"second.interstitialUnitId", &AdSettings::secondInterstitialUnitId, "demo-interstitial"},
    {"third.gameId", &AdSettings::thirdGameId, "1234567"},
    {"third.placementId", &AdSettings::thirdPlacementId, "banner"},
};

// Returns a view into `s`, not a copy. For " a b\t", b is 1 and e is 3, giving the three
// characters "a b"; blank input gives an empty view. Dropping \r lets CRLF files parse.
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

const Entry* FindEntry(std::string_view key) {
  for (const auto& e : kEntries)
    if (e.key == key) return &e;
  return nullptr;
}

void Report(std::string_view source, int line, const std::string& what) {
  Log::Warn(std::string(source) + ":" + std::to_string(line) + ": " + what + "; keeping the built-in value");
}

}  // namespace

AdSettings AdSettings::Defaults() {
  AdSettings s;
  for (const auto& e : kEntries) s.*e.field = std::string(e.builtIn);
  return s;
}

std::vector<std::string_view> AdSettings::Keys() {
  std::vector<std::string_view> keys;
  for (const auto& e : kEntries) keys.push_back(e.key);
  return keys;
}

AdSettings AdSettings::Parse(std::string_view text, std::string_view source) {
  AdSettings s = Defaults();
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    // With no newline left, nl is npos and substr takes the rest, so an unterminated last line is
    // still parsed.
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    std::string_view line = Trim(raw);
    // A '#' further along the line stays part of the value.
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line: "k=a=b" gives key "k" and value "a=b".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      Report(source, lineNo, "expected key=value, got \"" + std::string(line) + "\"");
      continue;
    }
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    const Entry* e = FindEntry(key);
    if (!e) {
      Log::Warn(std::string(source) + ":" + std::to_string(lineNo) + ": unknown key \"" + std::string(key) +
                "\"; ignored");
      continue;
    }
    if (value.empty()) {
      Report(source, lineNo, "empty value for \"" + std::string(key) + "\"");
      continue;
    }
    // When a key repeats, the last line with a value wins.
    s.*e->field = std::string(value);
  }
  return s;
}

AdSettings AdSettings::LoadFile(const std::string& path) {
  std::string error;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) {
    Log::Warn("cannot read ad settings (" + error + "); using the built-in test ids");
    return Defaults();
  }
  return Parse(*text, path);
}

std::string AdSettings::DefaultPath() { return AssetFolder::File("ads.cfg"); }

const AdSettings& AdSettings::Current() {
  // Initialised once, even with concurrent first callers; later edits to the file need a restart.
  static const AdSettings settings = LoadFile(DefaultPath());
  return settings;
}

}  // namespace gr
