// Ads: the static facade over the first ad network. Its first use initialises the network and
// starts loading one interstitial; the show and hide operations have no effect in this build.
#pragma once

namespace gr {

class Ads {
 public:
  static void ShowStartMenuBanner();
  static void HideStartMenuBanner();
  static void ShowResultsMenuBanner();
  static void HideResultsMenuBanner();
  static void TryToShowFullScreenAds();
  /// Runs the one-time initialisation if it has not run yet (the menu's race start).
  static void EnsureInitialised();
};

}  // namespace gr
