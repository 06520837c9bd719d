// The facade's state lives once per process, so each case runs in a fresh process
// (a death test in the "threadsafe" style re-runs this binary for the case alone).
#include "ads/ads.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ads/ad_networks.hpp"
#include "ads/ad_settings.hpp"
#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

// Ends the child process with the exit code that EXPECT_EXIT waits for. _Exit runs no destructors
// or exit handlers and need not flush streams, so stderr is flushed by hand to keep the message.
[[noreturn]] void Finish(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", what);
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}

// Reports the failed condition through the exit code, since the parent process does not see a
// failed EXPECT in the child. It expands to a bare if, so an else written after it would bind to
// that if.
#define CHECK_OR_FAIL(cond) \
  if (!(cond)) Finish(false, #cond)

class AdsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Three rounds of race start, results banner and full-screen attempts must add up to one
// initialisation, one interstitial and one load, with no banner made and nothing shown.
TEST_F(AdsDeathTest, SeveralRacesInitialiseOnceAndShowNothing) {
  EXPECT_EXIT(
      {
        Engine engine;
        AttachAdNetworks(engine);
        engine.RegisterScene("S", [](Scene&) {});
        engine.LoadSceneNow("S");
        const auto& c = first_network::StandInCounters();
        for (int race = 0; race < 3; ++race) {
          Ads::EnsureInitialised();  // the menu's race start
          // Long enough for the interstitial to load, so the lack of shows below is not due to a
          // load still pending.
          engine.RunFrames(60);
          Ads::ShowResultsMenuBanner();
          Ads::HideResultsMenuBanner();
          // Four attempts a race, 12 in all, go past the frequency of 3 checked below and still
          // show nothing.
          for (int i = 0; i < 4; ++i) Ads::TryToShowFullScreenAds();
          engine.RunFrames(60);
        }
        const AdSettings& s = AdSettings::Current();
        CHECK_OR_FAIL(c.initializeCalls == 1);
        CHECK_OR_FAIL(c.lastAppId == s.firstAppId);
        CHECK_OR_FAIL(c.interstitialsCreated == 1);
        CHECK_OR_FAIL(c.loadsStarted == 1);
        CHECK_OR_FAIL(c.bannersCreated == 0);
        CHECK_OR_FAIL(c.shows == 0);
        CHECK_OR_FAIL(Ads::interstitialAd && Ads::interstitialAd->IsLoaded());
        CHECK_OR_FAIL(Ads::interstitialAd->AdUnitId() == s.firstFullScreenAdUnitId);
        CHECK_OR_FAIL(!Ads::startMenuBannerView && !Ads::resultsBannerView);
        CHECK_OR_FAIL(Ads::startMenuAdUnitId == Ads::testAdId && Ads::testAdId == s.firstTestAdId);
        CHECK_OR_FAIL(Ads::startMenuAdUnitIdCorrect == s.firstStartMenuAdUnitIdCorrect);
        CHECK_OR_FAIL(Ads::resultsAdUnitId == s.firstResultsAdUnitId);
        CHECK_OR_FAIL(Ads::fullScreenBannerFrequency == 3);
        auto* overlay = engine.Service<AdOverlay>();
        CHECK_OR_FAIL(overlay && overlay->Banners().empty() && overlay->FullScreens().empty());
        Finish(true, "");
      },
      ::testing::ExitedWithCode(0), "");
}

// HideResultsMenuBanner is the first facade call here and must do the initialising itself. No
// engine runs, so the interstitial it requests is still loading when checked.
TEST_F(AdsDeathTest, HidingTheResultsBannerFirstStillInitialises) {
  EXPECT_EXIT(
      {
        const auto& c = first_network::StandInCounters();
        CHECK_OR_FAIL(!Ads::Initialised() && c.initializeCalls == 0 && !Ads::interstitialAd);
        Ads::HideResultsMenuBanner();
        CHECK_OR_FAIL(Ads::Initialised());
        CHECK_OR_FAIL(c.initializeCalls == 1 && c.interstitialsCreated == 1);
        CHECK_OR_FAIL(Ads::interstitialAd && Ads::interstitialAd->IsLoading());
        CHECK_OR_FAIL(c.bannersCreated == 0 && c.shows == 0);
        Finish(true, "");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gr
