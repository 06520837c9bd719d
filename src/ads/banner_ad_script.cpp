/*
 * Copies the third network's ids at construction, which may trigger the settings read.
 */
#include "ads/banner_ad_script.hpp"

#include "ads/ad_settings.hpp"

namespace gr {

BannerAdScript::BannerAdScript()
    : gameId(AdSettings::Current().thirdGameId), placementId(AdSettings::Current().thirdPlacementId) {}

void BannerAdScript::Start() {}

}  // namespace gr
