/*
 * Checks how ad settings are read from the shipped file, from a text with good and bad lines, and
 * from a path that does not exist. The results are compared with the built-in values, and the log
 * shows what was reported. The log is shared, so each test clears it first.
 */
#include "ads/ad_settings.hpp"

#include <gtest/gtest.h>

#include "platform/log.hpp"

namespace gr {
namespace {

TEST(AdSettings, ShippedFileMatchesTheBuiltInValues) {
  Log::Clear();
  AdSettings file = AdSettings::LoadFile(AdSettings::DefaultPath());
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(Log::Lines().empty()) << "the shipped ads.cfg reports: " << Log::Lines().front();
  EXPECT_EQ(file, AdSettings::Defaults());
  // Every id is set: an empty unit id would request nothing.
  for (const auto& id : {file.firstAppId, file.firstTestAdId, file.firstStartMenuAdUnitIdCorrect,
                         file.firstResultsAdUnitId, file.firstFullScreenAdUnitId, file.secondBannerUnitId,
                         file.secondInterstitialUnitId, file.thirdGameId, file.thirdPlacementId})
    EXPECT_FALSE(id.empty());
}

TEST(AdSettings, FileValuesOverrideAndBadLinesKeepTheBuiltInValue) {
  Log::Clear();
  // Covers padding and a carriage return around a value, a key without "=", an empty value, an
  // unknown key, and a value that itself contains "=".
  AdSettings s = AdSettings::Parse(
      "# comment\n"
      "\n"
      "  second.bannerUnitId =  my-banner \r\n"
      "first.appId\n"
      "first.fullScreenAdUnitId =\n"
      "no.such.key = x\n"
      "third.placementId=a=b",
      "ads.cfg");
  AdSettings d = AdSettings::Defaults();
  EXPECT_EQ(s.secondBannerUnitId, "my-banner");
  EXPECT_EQ(s.thirdPlacementId, "a=b");
  EXPECT_EQ(s.firstAppId, d.firstAppId);
  EXPECT_EQ(s.firstFullScreenAdUnitId, d.firstFullScreenAdUnitId);
  EXPECT_EQ(s.secondInterstitialUnitId, d.secondInterstitialUnitId);
  // An ASSERT, because the lines below index the list.
  ASSERT_EQ(Log::Lines().size(), 3u);
  EXPECT_NE(Log::Lines()[0].find("ads.cfg:4"), std::string::npos);
  EXPECT_NE(Log::Lines()[1].find("ads.cfg:5"), std::string::npos);
  EXPECT_NE(Log::Lines()[2].find("unknown key \"no.such.key\""), std::string::npos);
}

TEST(AdSettings, MissingFileGivesTheBuiltInValues) {
  Log::Clear();
  EXPECT_EQ(AdSettings::LoadFile(GR_BINARY_DIR "/no-such-ads.cfg"), AdSettings::Defaults());
  EXPECT_EQ(Log::Lines().size(), 1u);
}

}  // namespace
}  // namespace gr
