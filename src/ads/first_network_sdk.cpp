#include "ads/first_network_sdk.hpp"

namespace gr::first_network {
namespace {

constexpr const char* kNetwork = "first network";

ad_standin::Counters& Counters() {
  static auto* counters = new ad_standin::Counters;  // outlives handles dropped at exit
  return *counters;
}

AdOverlay::Anchor ToAnchor(AdPosition p) {
  return p == AdPosition::Top ? AdOverlay::Anchor::TopCenter : AdOverlay::Anchor::BottomCenter;
}

}  // namespace

void MobileAds::Initialize(const std::string& appId) {
  ++Counters().initializeCalls;
  Counters().lastAppId = appId;
}

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position)
    : StandInAd(ad_standin::Format::Banner, kNetwork, adUnitId, Counters(), size.width, size.height,
                ToAnchor(position)) {}

// The request is ignored. Loading again clears the loaded state and restarts the delay, but a
// banner already drawn stays up.
void BannerView::LoadAd(const AdRequest&) { StartLoad(); }

// Also withdraws a pending Show, so a load finishing later draws nothing.
void BannerView::Hide() { HideBanner(); }

InterstitialAd::InterstitialAd(const std::string& adUnitId)
    : StandInAd(ad_standin::Format::Interstitial, kNetwork, adUnitId, Counters()) {}

void InterstitialAd::LoadAd(const AdRequest&) { StartLoad(); }

const ad_standin::Counters& StandInCounters() { return Counters(); }

}  // namespace gr::first_network
