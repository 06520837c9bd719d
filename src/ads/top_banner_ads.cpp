/*
 * Requests a top banner at start and again on each full-screen request, with an interstitial on
 * every third one. The current ads sit in shared state that the loaded handlers read when they
 * fire, so a replacement must be stored there before its load completes.
 */
#include "ads/top_banner_ads.hpp"

#include "ads/ad_settings.hpp"

namespace gr {

void TopBannerAds::Start() { StartRoutine(ShowBanner()); }

Routine TopBannerAds::ShowBanner() {
  RequestBanner();
  co_await WaitSeconds{35};
}

void TopBannerAds::RequestBanner() {
  // Takes the old placeholder down and cancels its load before the handle is replaced.
  if (banner) banner->Destroy();
  banner = std::make_unique<second_network::BannerView>(AdSettings::Current().secondBannerUnitId,
                                                        second_network::kBanner,
                                                        second_network::AdPosition::TopCenter);
  // Shows whichever banner is current when this one loads.
  banner->SubscribeOnAdLoaded([] {
    if (banner) banner->Show();
  });
  banner->LoadAd(second_network::AdRequest::Builder().Build());
}

void TopBannerAds::RequestFullScreen() {
  RequestBanner();
  ++ResultsMenuOccurences;
  // Calls 3, 6 and 9 go on to an interstitial; the others only renew the banner.
  if (ResultsMenuOccurences % 3 != 0) return;
  if (interstitial) interstitial->Destroy();
  interstitial =
      std::make_unique<second_network::InterstitialAd>(AdSettings::Current().secondInterstitialUnitId);
  interstitial->SubscribeOnAdLoaded([] {
    if (interstitial) interstitial->Show();
  });
  interstitial->LoadAd(second_network::AdRequest::Builder().Build());
}

}  // namespace gr
