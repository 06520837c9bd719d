// PlayerRespawn: every 150 frames shows the respawn button when the player's car is more than
// 5 units from its progress point or upside down, and hides it otherwise.
#pragma once

#include "platform/component.hpp"

namespace gr {

class PlayerRespawn : public Component {
 public:
  void Start() override;
  void Update() override;
};

}  // namespace gr
