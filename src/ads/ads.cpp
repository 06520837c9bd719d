// Placeholder until the ad stand-ins land.
#include "ads/ads.hpp"

namespace gr {
void Ads::EnsureInitialised() {}
void Ads::ShowStartMenuBanner() { EnsureInitialised(); }
void Ads::HideStartMenuBanner() { EnsureInitialised(); }
void Ads::ShowResultsMenuBanner() { EnsureInitialised(); }
void Ads::HideResultsMenuBanner() { EnsureInitialised(); }
void Ads::TryToShowFullScreenAds() { EnsureInitialised(); }
}  // namespace gr
