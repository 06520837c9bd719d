/*
 * Runs the start-up registrations in a fixed order: colour materials, ad networks, then the
 * showcase, car line-up, menu and track scenes, all but the materials being handed the engine.
 */
#include "content/content.hpp"

#include "ads/ad_networks.hpp"
#include "content/scenes/car_lineup_scene.hpp"
#include "content/scenes/colour_materials.hpp"
#include "content/scenes/menu_scene.hpp"
#include "content/scenes/showcase_scene.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/engine.hpp"

namespace gr {

void RegisterContent(Engine& engine) {
  RegisterColourMaterials();
  AttachAdNetworks(engine);
  RegisterShowcaseScene(engine);
  RegisterCarLineupScene(engine);
  RegisterMenuScene(engine);
  RegisterTrackScenes(engine);
}

}  // namespace gr
