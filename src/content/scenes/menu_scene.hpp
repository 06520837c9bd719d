// "SceneMainMenu": the garage showroom. A showcase per car model (its first child the paintable
// car) and per track (a miniature of its circuit), the camera rig that flies between them, and
// the menu's widgets wired to MenuScript.
#pragma once

#include <string>
#include <vector>

namespace gr {

class Engine;
class Scene;

/// Registers "SceneMainMenu" with `engine`.
void RegisterMenuScene(Engine& engine);

/// Builds the showroom into `scene` (tests build it without an engine's registry).
void BuildMenuScene(Scene& scene);

/// The option texts of the menu's three dropdowns, in order.
const std::vector<std::string>& MenuColorOptions();
const std::vector<std::string>& MenuLapOptions();
const std::vector<std::string>& MenuRacerOptions();

}  // namespace gr
