/*
 * Holds a label at its starting alpha, then fades it out in a straight line while lifting the
 * object that carries it.
 */
#include "effects/fading_text.hpp"

#include <algorithm>

#include "platform/game_time.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void FadingText::Start() {
  born_ = Time().time;
  if (auto* l = Owner().GetComponent<WorldTextLabel>()) alpha_ = l->color.w;
}

void FadingText::Update() {
  auto* label = Owner().GetComponent<WorldTextLabel>();
  if (!label) return;
  const float age = static_cast<float>(Time().time - born_);
  // With the defaults an age of 0.725 gives (0.725 - 0.55) / 0.35 = 0.5, half the starting alpha.
  // A fade time of zero skips the division and hides the label at once.
  const float fade = fadeSeconds > 0.0f ? std::clamp((age - holdSeconds) / fadeSeconds, 0.0f, 1.0f) : 1.0f;
  label->color.w = alpha_ * (1.0f - fade);
  Owner().SetPosition(Owner().Position() + Vec3(0.0f, riseSpeed * Time().deltaTime, 0.0f));
}

}  // namespace gr
