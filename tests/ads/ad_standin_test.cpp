#include <gtest/gtest.h>

#include <thread>

#include "ads/ad_networks.hpp"
#include "ads/second_network_sdk.hpp"
#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

class AdStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachAdNetworks(engine);
    engine.RegisterScene("S", [](Scene&) {});
    engine.LoadSceneNow("S");
  }
  // Raises inFrame only while the engine is stepping, so a callback can tell whether it was called
  // from inside a frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      inFrame = true;
      engine.Frame(1.0 / 60.0);
      inFrame = false;
    }
  }
  Engine engine;
  bool inFrame = false;
};

TEST_F(AdStandInTest, LoadedEventComesInsideAFrameOnTheMainThreadAfterTheDelay) {
  second_network::BannerView banner("unit", second_network::kBanner, second_network::AdPosition::TopCenter);
  int raised = 0;
  bool onMainThreadInFrame = false;
  const auto mainThread = std::this_thread::get_id();
  banner.SubscribeOnAdLoaded([&] {
    ++raised;
    onMainThreadInFrame = std::this_thread::get_id() == mainThread && inFrame;
  });
  engine.SetTimeScale(0.0f);  // the delay runs on unscaled time: a pause does not hold it
  banner.LoadAd(second_network::AdRequest::Builder().Build());
  // One frame short of the load time; the next single frame must complete it.
  Frames(29);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(banner.IsLoaded());
  Frames(1);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(onMainThreadInFrame);
  EXPECT_TRUE(banner.IsLoaded());
  // Another second of frames shows that one load raises the event once.
  Frames(60);
  EXPECT_EQ(raised, 1);
  // Loaded but not shown: nothing on screen.
  EXPECT_TRUE(engine.Service<AdOverlay>()->Banners().empty());
}

TEST_F(AdStandInTest, DestroyedAdsRaiseNothingAndLeaveTheScreen) {
  int raised = 0;
  second_network::InterstitialAd early("unit");
  early.SubscribeOnAdLoaded([&] { ++raised; });
  early.LoadAd(second_network::AdRequest::Builder().Build());
  // Destroyed while its load is pending, so the 30 frames below must not raise its event.
  early.Destroy();
  auto banner = std::make_unique<second_network::BannerView>("unit", second_network::kBanner,
                                                             second_network::AdPosition::TopCenter);
  banner->Show();  // before it loaded: drawn once loaded
  banner->LoadAd(second_network::AdRequest::Builder().Build());
  Frames(30);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(engine.Service<AdOverlay>()->Banners().size(), 1u);
  banner.reset();  // dropping the handle takes it down too
  EXPECT_TRUE(engine.Service<AdOverlay>()->Banners().empty());
}

TEST_F(AdStandInTest, InterstitialShowsOncePerLoadAndNotBeforeIt) {
  second_network::InterstitialAd ad("unit");
  ad.Show();  // not loaded: ignored
  ad.LoadAd(second_network::AdRequest::Builder().Build());
  Frames(30);
  auto& overlay = *engine.Service<AdOverlay>();
  // The Show made before the load is not remembered, unlike the banner's in the test above.
  EXPECT_TRUE(overlay.FullScreens().empty());
  ad.Show();
  ASSERT_EQ(overlay.FullScreens().size(), 1u);
  overlay.CloseFullScreen(overlay.TopFullScreen()->id);
  // The first showing used up the load; without a new LoadAd this brings nothing.
  ad.Show();
  EXPECT_TRUE(overlay.FullScreens().empty());
}

TEST_F(AdStandInTest, OnlyTheLatestEngineAdvancesTheLoads) {
  second_network::InterstitialAd ad("unit");
  int raised = 0;
  ad.SubscribeOnAdLoaded([&] { ++raised; });
  ad.LoadAd(second_network::AdRequest::Builder().Build());
  {
    Engine second;
    // Attaching the networks again moves the pending load to this engine's frames, though it was
    // started under the first.
    AttachAdNetworks(second);
    Frames(60);  // the first engine's frames no longer count
    EXPECT_EQ(raised, 0);
    second.RunFrames(30);
    EXPECT_EQ(raised, 1);
  }
  // The second engine is gone; its overlay is not.
  ad.Show();
  // Nothing is asserted from here on: the test passes if these calls and the frame run through
  // after the second engine's end.
  ad.Destroy();
  Frames(1);
}

}  // namespace
}  // namespace gr
