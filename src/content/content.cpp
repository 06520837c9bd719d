#include "content/content.hpp"

#include "ads/ad_networks.hpp"
#include "content/showcase_scene.hpp"
#include "platform/engine.hpp"

namespace gr {

void RegisterContent(Engine& engine) {
  AttachAdNetworks(engine);
  RegisterShowcaseScene(engine);
}

}  // namespace gr
