// "SceneCarLineup": the five car models side by side on a studio floor, seen from the side, so
// their shapes can be compared at a glance (the README's picture of the cars is taken here).
#pragma once

namespace gr {

class Engine;

/// Registers "SceneCarLineup" with `engine`.
void RegisterCarLineupScene(Engine& engine);

}  // namespace gr
