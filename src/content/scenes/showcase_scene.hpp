// "SceneShowcase": the material panel over three showcase models, a colour picker and the
// label effects (blinking, floating, colour-named) in one scene.
#pragma once

namespace gr {

class Engine;

/// Registers "SceneShowcase" with `engine`.
void RegisterShowcaseScene(Engine& engine);

}  // namespace gr
