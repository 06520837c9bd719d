#include "effects/text_floating.hpp"

#include "platform/game_time.hpp"
#include "platform/scene_object.hpp"

namespace gr {

void TextFloating::Update() {
  SceneObject& element = gameObject();
  Vec3 p = element.Position();
  // Added to where the element is now, not to a rest position: that is what makes it bob.
  p.y += centreOffset - PingPong(static_cast<float>(Time().time), waveLength);
  element.SetPosition(p);
}

}  // namespace gr
