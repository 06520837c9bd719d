/*
 * Derives the opacity from the clock alone, so elements with this component blinking together stay
 * in step.
 */
#include "effects/blinking_text.hpp"

#include "platform/game_time.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void BlinkingText::Update() {
  if (auto* renderer = gameObject().GetComponent<CanvasRenderer>())
    renderer->SetAlpha(PingPong(static_cast<float>(Time().time), waveLength));
}

}  // namespace gr
