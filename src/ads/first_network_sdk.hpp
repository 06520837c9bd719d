// The first ad network's SDK as the game calls it: initialisation with an application id,
// default requests, banners and interstitials with loaded events. This build links the local
// stand-in (ad_standin.hpp): ads load after a short delay and draw placeholders; nothing goes
// to the network.
#pragma once

#include <string>

#include "ads/ad_standin.hpp"

namespace gr::first_network {

/// An ad request; the default one carries no targeting.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest{}; }
  };
};

/// Arguments of an ad event.
struct EventArgs {};
struct AdFailedToLoadEventArgs : EventArgs {
  std::string message;
};

enum class AdPosition { Top, Bottom };

struct AdSize {
  int width = 0, height = 0;  // pixels
};
/// The standard 320 x 50 banner.
inline constexpr AdSize kBanner{320, 50};

class MobileAds {
 public:
  /// Starts the SDK for the application; later calls only count.
  static void Initialize(const std::string& appId);
};

class BannerView : public ad_standin::StandInAd {
 public:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  /// Takes the banner off the screen until the next Show.
  void Hide();
};

class InterstitialAd : public ad_standin::StandInAd {
 public:
  explicit InterstitialAd(const std::string& adUnitId);
  void LoadAd(const AdRequest& request);
};

/// What this network's stand-in has been asked to do since the process started.
const ad_standin::Counters& StandInCounters();

}  // namespace gr::first_network
