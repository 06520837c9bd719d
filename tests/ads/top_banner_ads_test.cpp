#include "ads/top_banner_ads.hpp"

#include <gtest/gtest.h>

#include "ads/ad_networks.hpp"
#include "ads/ad_settings.hpp"
#include "ads/ad_standin.hpp"
#include "ads/banner_ad_script.hpp"
#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

// 0.5 s of loading is 30 frames of the headless step.
constexpr int kLoadFrames = 30;

class TopBannerAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TopBannerAds::ResultsMenuOccurences = 0;
    AttachAdNetworks(engine);
    // Loading this scene builds a new component, whose start requests a banner; loading it again
    // stands for a second visit.
    engine.RegisterScene("WithBanner", [](Scene& s) { s.CreateObject("Ads")->AddComponent<TopBannerAds>(); });
    engine.RegisterScene("Plain", [](Scene&) {});
    engine.LoadSceneNow("Plain");
  }
  // The failure switch is global, and left on it would fail the loads of later tests.
  void TearDown() override { ad_standin::SetLoadsFail(false); }
  AdOverlay& Overlay() { return *engine.Service<AdOverlay>(); }
  const ad_standin::Counters& Counters() const { return second_network::StandInCounters(); }

  Engine engine;
};

TEST_F(TopBannerAdsTest, EveryThirdRaceExitRequestsAnInterstitial) {
  const int banners0 = Counters().bannersCreated, interstitials0 = Counters().interstitialsCreated;
  const struct {
    int exit;
    int interstitialsSoFar;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}};
  for (const auto& c : cases) {
    // Each exit makes a new banner, while the interstitial total grows only when the exit count is
    // a multiple of 3, here at 3 and 6.
    TopBannerAds::RequestFullScreen();
    EXPECT_EQ(TopBannerAds::ResultsMenuOccurences, c.exit);
    EXPECT_EQ(Counters().bannersCreated - banners0, c.exit) << "exit " << c.exit;
    EXPECT_EQ(Counters().interstitialsCreated - interstitials0, c.interstitialsSoFar) << "exit " << c.exit;
  }
  ASSERT_NE(TopBannerAds::CurrentInterstitial(), nullptr);
  EXPECT_EQ(TopBannerAds::CurrentInterstitial()->AdUnitId(), AdSettings::Current().secondInterstitialUnitId);
}

TEST_F(TopBannerAdsTest, BannerShowsAtTheTopCentreOnceLoaded) {
  engine.LoadSceneNow("WithBanner");
  engine.RunFrames(1);  // the component starts and requests the banner
  // The frame that makes the request does not count towards the load: after 1 + 29 frames it is
  // still one short.
  engine.RunFrames(kLoadFrames - 1);
  EXPECT_TRUE(Overlay().Banners().empty());
  engine.RunFrames(1);
  ASSERT_EQ(Overlay().Banners().size(), 1u);
  const AdOverlay::Banner& b = Overlay().Banners()[0];
  // Centred across the width: (1280 - 320) / 2 = 480.
  EXPECT_EQ(AdOverlay::BannerRect(b, 1280, 720), (PixelRect{480, 0, 320, 50}));
  ASSERT_NE(TopBannerAds::CurrentBanner(), nullptr);
  EXPECT_TRUE(TopBannerAds::CurrentBanner()->IsLoaded());
  EXPECT_EQ(TopBannerAds::CurrentBanner()->AdUnitId(), AdSettings::Current().secondBannerUnitId);
}

TEST_F(TopBannerAdsTest, SecondStartDestroysTheFirstBanner) {
  engine.LoadSceneNow("WithBanner");
  engine.RunFrames(kLoadFrames + 1);
  ASSERT_EQ(Overlay().Banners().size(), 1u);
  // Taken after the first banner has loaded, so the differences below belong to the second visit
  // alone.
  const int destroys0 = Counters().destroys, banners0 = Counters().bannersCreated;
  engine.LoadSceneNow("WithBanner");  // a second visit of the scene
  engine.RunFrames(1);
  EXPECT_EQ(Counters().destroys - destroys0, 1);
  EXPECT_EQ(Counters().bannersCreated - banners0, 1);
  // The old banner goes at once, not when its successor is ready, so the top stays empty while the
  // new one loads.
  EXPECT_TRUE(Overlay().Banners().empty()) << "the old banner stays on screen";
  engine.RunFrames(kLoadFrames);
  EXPECT_EQ(Overlay().Banners().size(), 1u);
}

TEST_F(TopBannerAdsTest, ThirdExitShowsTheInterstitialUntilThePlayerClosesIt) {
  // The first two exits request only banners; the third adds the interstitial, which appears by
  // itself once loaded.
  for (int i = 0; i < 3; ++i) TopBannerAds::RequestFullScreen();
  EXPECT_TRUE(Overlay().FullScreens().empty());
  engine.RunFrames(kLoadFrames);
  ASSERT_EQ(Overlay().FullScreens().size(), 1u);
  // Three banners were requested but one is on screen, as each request replaces the banner before
  // it.
  EXPECT_EQ(Overlay().Banners().size(), 1u);
  Overlay().CloseFullScreen(Overlay().TopFullScreen()->id);
  EXPECT_TRUE(Overlay().FullScreens().empty());
  // The next three exits replace it with a new one.
  for (int i = 0; i < 3; ++i) TopBannerAds::RequestFullScreen();
  engine.RunFrames(kLoadFrames);
  EXPECT_EQ(Overlay().FullScreens().size(), 1u);
  EXPECT_EQ(Overlay().Banners().size(), 1u);
}

TEST_F(TopBannerAdsTest, BannerThatNeverLoadsLeavesTheTopEmptyWithoutRetrying) {
  ad_standin::SetLoadsFail(true);
  const int loads0 = Counters().loadsStarted;
  engine.LoadSceneNow("WithBanner");
  // Ten times the loading time, so that a retry would show up as a second started load.
  engine.RunFrames(10 * kLoadFrames);
  EXPECT_TRUE(Overlay().Banners().empty());
  EXPECT_EQ(Counters().loadsStarted - loads0, 1);
  EXPECT_EQ(ad_standin::PendingLoads(), 0);
  // The handle of the failed banner is kept, only never marked as loaded.
  ASSERT_NE(TopBannerAds::CurrentBanner(), nullptr);
  EXPECT_FALSE(TopBannerAds::CurrentBanner()->IsLoaded());
}

TEST(BannerAdScript, HoldsTheThirdNetworkSettingsAndRequestsNothing) {
  const int banners0 = second_network::StandInCounters().bannersCreated;
  Engine engine;
  // Set by the scene's builder below, so it can be used only after the scene is loaded.
  BannerAdScript* script = nullptr;
  engine.RegisterScene("S",
                       [&](Scene& s) { script = s.CreateObject("Ads")->AddComponent<BannerAdScript>(); });
  engine.LoadSceneNow("S");
  engine.RunFrames(2);
  EXPECT_EQ(script->gameId, AdSettings::Current().thirdGameId);
  EXPECT_EQ(script->placementId, AdSettings::Current().thirdPlacementId);
  EXPECT_FALSE(script->testMode);
  EXPECT_EQ(second_network::StandInCounters().bannersCreated, banners0);
}

}  // namespace
}  // namespace gr
