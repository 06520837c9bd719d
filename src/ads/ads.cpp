/*
 * Keeps the first network's ids and one interstitial in static state, filled by whichever
 * operation runs first. The ids are copied from the settings before the network is initialised and
 * the interstitial requested, because both steps read them.
 */
#include "ads/ads.hpp"

#include "ads/ad_settings.hpp"

namespace gr {

void Ads::EnsureInitialised() {
  if (initialised) return;
  // Set first: the steps below call members that check it.
  initialised = true;
  const AdSettings& s = AdSettings::Current();
  appId = s.firstAppId;
  testAdId = s.firstTestAdId;
  startMenuAdUnitId = testAdId;
  startMenuAdUnitIdCorrect = s.firstStartMenuAdUnitIdCorrect;
  resultsAdUnitId = s.firstResultsAdUnitId;
  fullScreenAdUnitId = s.firstFullScreenAdUnitId;
  fullScreenBannerFrequency = 3;
  first_network::MobileAds::Initialize(appId);
  // Needs fullScreenAdUnitId set above. The nested EnsureInitialised call returns at once because
  // the flag is already up.
  interstitialAd = GetIntestitalAd();
}

void Ads::ShowStartMenuBanner() { EnsureInitialised(); }
void Ads::HideStartMenuBanner() { EnsureInitialised(); }
void Ads::ShowResultsMenuBanner() { EnsureInitialised(); }
void Ads::HideResultsMenuBanner() { EnsureInitialised(); }
void Ads::TryToShowFullScreenAds() { EnsureInitialised(); }

void Ads::BannerView_OnAdFailedToLoad(const first_network::BannerView*,
                                      const first_network::AdFailedToLoadEventArgs&) {
  EnsureInitialised();
}

void Ads::BannerView_OnAdLoaded(const first_network::BannerView*, const first_network::EventArgs&) {
  EnsureInitialised();
}

std::unique_ptr<first_network::InterstitialAd> Ads::GetIntestitalAd() {
  // If this is the very first use, initialisation creates and stores its own interstitial, and the
  // caller then gets a second one.
  EnsureInitialised();
  auto ad = std::make_unique<first_network::InterstitialAd>(fullScreenAdUnitId);
  ad->LoadAd(first_network::AdRequest::Builder().Build());
  return ad;
}

}  // namespace gr
