#include "ads/second_network_sdk.hpp"

namespace gr::second_network {
namespace {

constexpr const char* kNetwork = "second network";

ad_standin::Counters& Counters() {
  static auto* counters = new ad_standin::Counters;  // outlives handles dropped at exit
  return *counters;
}

}  // namespace

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position)
    : StandInAd(ad_standin::Format::Banner, kNetwork, adUnitId, Counters(), size.width, size.height,
                position == AdPosition::TopCenter ? AdOverlay::Anchor::TopCenter
                                                  : AdOverlay::Anchor::BottomCenter) {}

void BannerView::LoadAd(const AdRequest&) { StartLoad(); }

// No size or anchor is passed: the full-screen path does not use them.
InterstitialAd::InterstitialAd(const std::string& adUnitId)
    : StandInAd(ad_standin::Format::Interstitial, kNetwork, adUnitId, Counters()) {}

void InterstitialAd::LoadAd(const AdRequest&) { StartLoad(); }

const ad_standin::Counters& StandInCounters() { return Counters(); }

}  // namespace gr::second_network
