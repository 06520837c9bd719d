// PursuitableCar: a marker a scene may put on cars; it has no data and no behaviour, and which
// cars a pursuer chases does not depend on it.
#pragma once

#include "platform/component.hpp"

namespace gr {

class PursuitableCar : public Component {
 public:
  void Start() override;
  void Update() override;
};

}  // namespace gr
