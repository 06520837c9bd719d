// ParticleSystem: soft round puffs in the world (tyre smoke, dust, snow spray) that the renderer
// draws as quads facing the camera, blended. Game code emits; the system ages and moves them on
// game time, so they hold still while the game is paused. Purely for the picture: nothing reads
// them back.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f, life = 1.0f;
    /// Radius now, and how fast it grows (m/s).
    float size = 0.2f, growth = 0.0f;
    /// Screen colour; the alpha is the opacity when new, fading to nothing at the end of its life.
    Color color{1.0f};
  };

  /// At most this many at once; a new one then replaces the oldest.
  size_t capacity = 400;
  /// How quickly their speed dies away (1/s), and their lift (m/s^2: smoke rises, spray falls).
  float drag = 1.5f;
  float lift = 0.4f;

  void Emit(const Particle& p);
  const std::vector<Particle>& Particles() const { return particles_; }
  void Clear() { particles_.clear(); }

  /// Ages and moves every particle by `seconds`; the dead ones go.
  void Advance(float seconds);
  void Update() override;

 protected:
  const std::type_info* ListedKind() const override { return &typeid(ParticleSystem); }

 private:
  std::vector<Particle> particles_;
  size_t next_ = 0;  // the slot a full system reuses next
};

}  // namespace gr
