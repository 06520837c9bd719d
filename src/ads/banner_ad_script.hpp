// BannerAdScript: holds the third ad network's settings; its start-up uses none of them and no
// ad of that network is requested.
#pragma once

#include <string>

#include "platform/component.hpp"

namespace gr {

class BannerAdScript : public Component {
 public:
  BannerAdScript();
  /// The game id issued by the third network.
  std::string gameId;
  /// The banner placement's name at the third network.
  std::string placementId;
  bool testMode = false;

  /// Does nothing.
  void Start() override;
};

}  // namespace gr
