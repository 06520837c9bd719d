#include "content/content.hpp"

#include "ads/ad_networks.hpp"
#include "content/colour_materials.hpp"
#include "content/menu_scene.hpp"
#include "content/showcase_scene.hpp"
#include "content/track_builder.hpp"
#include "platform/engine.hpp"

namespace gr {

void RegisterContent(Engine& engine) {
  RegisterColourMaterials();
  AttachAdNetworks(engine);
  RegisterShowcaseScene(engine);
  RegisterMenuScene(engine);
  RegisterTrackScenes(engine);
}

}  // namespace gr
