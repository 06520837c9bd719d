/*
 * Turns the successive points of each trail into quads that share an edge, so a mark has no gaps.
 * Extend keeps the trail's last edge and lays a quad from it to the new point; once capacity is
 * reached, next_ walks round the list and overwrites the oldest.
 */
#include "platform/ground_marks.hpp"

#include <algorithm>

#include "platform/game_time.hpp"

namespace gr {

void GroundMarks::Extend(uint32_t trail, const Vec3& point, const Vec3& across, float halfWidth,
                         float strength) {
  const Vec3 left = point - across * halfWidth, right = point + across * halfWidth;
  strength = std::clamp(strength, 0.0f, 1.0f);
  auto it = trails_.find(trail);
  if (it == trails_.end()) {
    trails_[trail] = {left, right, strength};
    return;
  }
  Trail& t = it->second;
  const Vec3 middle = 0.5f * (t.left + t.right);
  const float length = glm::distance(middle, point);
  // The stored edge stays put, so short moves add up until they reach step. With the default 0.35
  // m, a quad spans 0.35 to 4.1 m.
  if (length < step) return;
  // A jump (a car put back on the road) is not a mark.
  if (length > 6.0f * step + 2.0f) {
    t = {left, right, strength};
    return;
  }
  Quad q;
  q.corners[0] = t.left;
  q.corners[1] = t.right;
  q.corners[2] = left;
  q.corners[3] = right;
  q.strength[0] = t.strength;
  q.strength[1] = strength;
  q.born = static_cast<float>(Time().time);
  if (capacity > 0) {
    if (quads_.size() < capacity) {
      quads_.push_back(q);
    } else {
      next_ %= quads_.size();
      quads_[next_++] = q;
    }
  }
  t = {left, right, strength};
}

float GroundMarks::Fade(const Quad& q) const {
  if (lifetime <= 0.0f) return 1.0f;
  const float age = static_cast<float>(Time().time) - q.born;
  // With the default 40 s, full strength holds to 30 s; at 35 s the factor is 0.5.
  const float fadeFrom = lifetime * 0.75f;
  if (age <= fadeFrom) return 1.0f;
  return std::clamp(1.0f - (age - fadeFrom) / (lifetime - fadeFrom), 0.0f, 1.0f);
}

void GroundMarks::Clear() {
  quads_.clear();
  trails_.clear();
  next_ = 0;
}

}  // namespace gr
