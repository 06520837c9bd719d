// "RenderTestScene": a small scene that exercises every part of the window's drawing without the
// game's content: textured ground, opaque and see-through boxes, a camera, a world-space label,
// a canvas with labels, a button, a toggle, a dropdown and a text input. Smoke runs, screenshots
// and the window tests use it.
#pragma once

#include <string>

namespace gr {

class Engine;
class Scene;

inline constexpr const char* kRenderTestScene = "RenderTestScene";

/// Registers the scene with the engine (once; a second call replaces it).
void RegisterRenderTestScene(Engine& engine);
/// Builds it into `scene` (what the registered builder does).
void BuildRenderTestScene(Scene& scene);

}  // namespace gr
