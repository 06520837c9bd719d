// Ads: the static facade over the first ad network. Its first use initialises the network and
// starts loading one interstitial; the show and hide operations have no effect in this build.
#pragma once

#include <memory>
#include <string>

#include "ads/first_network_sdk.hpp"

namespace gr {

class Ads {
 public:
  // --- static state, filled by the one-time initialisation (reading a field directly does not
  // run it; every operation does)
  /// The application id issued by the network.
  static inline std::string appId;
  /// The network's test banner unit.
  static inline std::string testAdId;
  /// Banner unit of the start menu (the test unit); nothing reads it.
  static inline std::string startMenuAdUnitId;
  /// The production banner unit of the start menu; nothing reads it.
  static inline std::string startMenuAdUnitIdCorrect;
  /// Banner unit of the results screen; nothing reads it.
  static inline std::string resultsAdUnitId;
  /// The interstitial unit the initialisation loads.
  static inline std::string fullScreenAdUnitId;
  /// Nothing reads it.
  static inline int fullScreenBannerFrequency = 0;
  /// Never created.
  static inline std::unique_ptr<first_network::BannerView> startMenuBannerView;
  static inline std::unique_ptr<first_network::BannerView> resultsBannerView;
  /// Created and loading once initialised; kept for the life of the process, never shown.
  static inline std::unique_ptr<first_network::InterstitialAd> interstitialAd;

  // --- operations: each first runs the one-time initialisation if it has not run
  static void ShowStartMenuBanner();
  static void HideStartMenuBanner();
  static void ShowResultsMenuBanner();
  static void HideResultsMenuBanner();
  static void TryToShowFullScreenAds();
  /// A handler for a banner's load failure; subscribed nowhere, does nothing.
  static void BannerView_OnAdFailedToLoad(const first_network::BannerView* sender,
                                          const first_network::AdFailedToLoadEventArgs& args);
  /// A handler for a banner's loaded event; subscribed nowhere, does nothing.
  static void BannerView_OnAdLoaded(const first_network::BannerView* sender,
                                    const first_network::EventArgs& args);
  /// Creates an interstitial for fullScreenAdUnitId and starts loading it with a default request.
  static std::unique_ptr<first_network::InterstitialAd> GetIntestitalAd();
  /// Runs the one-time initialisation if it has not run yet (the menu's race start).
  static void EnsureInitialised();
  static bool Initialised() { return initialised; }

 private:
  static inline bool initialised = false;
};

}  // namespace gr
