// The game's content: the scenes (garage menu, tracks) and resources the executable starts with.
#pragma once

namespace gr {

class Engine;

/// Registers every scene and resource of the game with `engine`; called once at start-up,
/// before the first scene loads.
void RegisterContent(Engine& engine);

}  // namespace gr
