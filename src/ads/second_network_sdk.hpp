// The second ad network's SDK as the game calls it: default requests, banners placed by size
// and screen position, and interstitials, each with a loaded event, show and destroy. This
// build links the local stand-in (ad_standin.hpp): ads load after a short delay and draw
// placeholders; nothing goes to the network.
#pragma once

#include <string>

#include "ads/ad_standin.hpp"

namespace gr::second_network {

/// An ad request; the default one carries no targeting.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest{}; }
  };
};

enum class AdPosition { TopCenter, BottomCenter };

struct AdSize {
  int width = 0, height = 0;  // pixels
};
/// The standard 320 x 50 banner.
inline constexpr AdSize kBanner{320, 50};

class BannerView : public ad_standin::StandInAd {
 public:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
};

class InterstitialAd : public ad_standin::StandInAd {
 public:
  explicit InterstitialAd(const std::string& adUnitId);
  void LoadAd(const AdRequest& request);
};

/// What this network's stand-in has been asked to do since the process started.
const ad_standin::Counters& StandInCounters();

}  // namespace gr::second_network
