/*
 * Recolours two material slots of a light bar on every tenth frame from one time-driven intensity,
 * so both lamps brighten and dim together.
 */
#include "cars/siren.hpp"

#include "platform/game_time.hpp"
#include "platform/math.hpp"
#include "platform/mesh.hpp"
#include "platform/scene_object.hpp"

namespace gr {

// PingPong folds time into 0 to 1 and back: 1.5 s gives 0.5, which encodes to about 0.74.
float Siren::Intensity(double seconds) { return LinearToSrgb(PingPong(static_cast<float>(seconds), 1.0f)); }

void Siren::Update() {
  if (Time().frameCount % 10 != 0) return;
  SceneObject* bar = SirenObject.Get();
  MeshRenderer* renderer = bar ? bar->GetComponent<MeshRenderer>() : nullptr;
  // Testing the higher slot covers the lower one too, so both indexings below stay in range.
  if (!renderer || renderer->SlotCount() <= RedSlot) return;
  // The renderer's own copies: other cars sharing the lamp material keep their colours.
  const auto& materials = renderer->InstanceMaterials();
  if (const auto& blue = materials[BlueSlot]) {
    const float k = Intensity(Time().time);
    blue->mainColor = Color(0.0f, 0.0f, 1.0f, 1.0f) * k;
  }
  if (const auto& red = materials[RedSlot]) {
    const float k = Intensity(Time().time);
    red->mainColor = Color(1.0f, 0.0f, 0.0f, 1.0f) * k;
  }
}

}  // namespace gr
