// TopBannerAds: the second ad network's top banner, requested when the component starts and at
// every race exit; every third exit also requests a full-screen interstitial. Each is shown as
// soon as it has loaded.
#pragma once

#include <memory>

#include "ads/second_network_sdk.hpp"
#include "platform/component.hpp"
#include "platform/routine.hpp"

namespace gr {

class TopBannerAds : public Component {
 public:
  /// Race exits (RequestFullScreen calls) since the process started.
  static inline int ResultsMenuOccurences = 0;
  /// Re-requests the banner; on every third call requests an interstitial (the race exit calls it).
  static void RequestFullScreen();

  /// Runs ShowBanner.
  void Start() override;
  /// Requests the banner, then waits 35 s of game time and ends.
  Routine ShowBanner();

  /// The current handles (absent before the first request); for tests and diagnostics.
  static const second_network::BannerView* CurrentBanner() { return banner.get(); }
  static const second_network::InterstitialAd* CurrentInterstitial() { return interstitial.get(); }

 private:
  /// Destroys the current banner, creates a new 320 x 50 one at the top centre and loads it.
  static void RequestBanner();
  static inline std::unique_ptr<second_network::BannerView> banner;
  static inline std::unique_ptr<second_network::InterstitialAd> interstitial;
};

}  // namespace gr
