// GroundMarks: dark marks laid on the ground (tyre marks where a car slid), drawn by the renderer
// as blended strips just above the surface. Each trail (a wheel, say) grows a quad at a time from
// its last point; a break starts the next mark afresh. The oldest quads make way for new ones and
// marks fade out towards the end of their life. Purely for the picture.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace gr {

class GroundMarks : public Component {
 public:
  struct Quad {
    /// Corners: the back pair, then the front pair, each left then right.
    Vec3 corners[4];
    /// Darkness at the back and the front edge, 0..1.
    float strength[2] = {1.0f, 1.0f};
    /// Game time it was laid.
    float born = 0.0f;
  };

  size_t capacity = 1500;
  /// Seconds a mark lasts; it fades over the last quarter.
  float lifetime = 40.0f;
  /// Screen colour; the alpha is the darkness of a full-strength mark.
  Color color{0.04f, 0.04f, 0.04f, 0.65f};
  /// Shorter steps than this wait: marks are laid in pieces about this long (m).
  float step = 0.35f;

  /// Extends `trail` to `point` on the ground, `halfWidth` either side across `across` (unit, level).
  void Extend(uint32_t trail, const Vec3& point, const Vec3& across, float halfWidth, float strength);
  /// Ends the trail's mark; its next Extend starts a new one.
  void Break(uint32_t trail) { trails_.erase(trail); }

  const std::vector<Quad>& Quads() const { return quads_; }
  /// Opacity factor of a quad now: 1, fading to 0 over the last quarter of its life.
  float Fade(const Quad& q) const;
  void Clear();

 protected:
  const std::type_info* ListedKind() const override { return &typeid(GroundMarks); }

 private:
  struct Trail {
    Vec3 left, right;
    float strength;
  };
  std::unordered_map<uint32_t, Trail> trails_;
  std::vector<Quad> quads_;
  size_t next_ = 0;
};

}  // namespace gr
