// AdSettings: the ad networks' application, unit and placement ids. They are read once from
// assets/ads.cfg (key=value lines); a missing file or key keeps the built-in value of the same
// test configuration, so the ids live in that file and in one table in ad_settings.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gr {

struct AdSettings {
  // First network (the Ads facade).
  std::string firstAppId;
  std::string firstTestAdId;
  std::string firstStartMenuAdUnitIdCorrect;
  std::string firstResultsAdUnitId;
  std::string firstFullScreenAdUnitId;
  // Second network (TopBannerAds).
  std::string secondBannerUnitId;
  std::string secondInterstitialUnitId;
  // Third network (BannerAdScript; nothing requests its ads).
  std::string thirdGameId;
  std::string thirdPlacementId;

  /// The settings in force: ads.cfg read at the first call, over the built-in values.
  static const AdSettings& Current();
  /// The built-in values.
  static AdSettings Defaults();
  /// `text` over the built-in values. Lines that cannot be used (no '=', unknown key, empty
  /// value) keep the built-in value and are reported to the log with `source` and line number.
  static AdSettings Parse(std::string_view text, std::string_view source);
  /// The file over the built-in values; a missing or unreadable file gives the built-in values
  /// and a log line.
  static AdSettings LoadFile(const std::string& path);
  /// assets/ads.cfg of the game.
  static std::string DefaultPath();
  /// The keys of the file, in table order.
  static std::vector<std::string_view> Keys();

  bool operator==(const AdSettings&) const = default;
};

}  // namespace gr
