// Placeholder until the ad stand-ins land.
#include "ads/top_banner_ads.hpp"

namespace gr {
void TopBannerAds::RequestFullScreen() { ++ResultsMenuOccurences; }
void TopBannerAds::Start() {}
}  // namespace gr
