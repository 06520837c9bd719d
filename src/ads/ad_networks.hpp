// Hooks the ad networks to the engine that runs the game.
#pragma once

namespace gr {

class Engine;

/// Gives the ad networks the engine's frame loop (their loads advance and their loaded events
/// fire inside it) and its AdOverlay (their placeholders). Call once per engine, before the
/// first scene loads; ads requested before any call never finish loading.
void AttachAdNetworks(Engine& engine);

}  // namespace gr
