// TopBannerAds: the second ad network's top banner, requested when the component starts and at
// every race exit; every third exit also requests a full-screen interstitial.
#pragma once

#include "platform/component.hpp"

namespace gr {

class TopBannerAds : public Component {
 public:
  /// Race exits since the process started.
  static inline int ResultsMenuOccurences = 0;
  /// Re-requests the banner; on every third call requests an interstitial (the race exit calls it).
  static void RequestFullScreen();
  void Start() override;
};

}  // namespace gr
