/*
 * Small stateless functions for waves, colour and rotations; angles go in and out in degrees and
 * are converted to radians only around the glm calls.
 */
#include "platform/math.hpp"

#include <algorithm>
#include <cmath>

namespace gr {

float PingPong(float t, float length) {
  if (length <= 0.0f) return 0.0f;
  float period = 2.0f * length;
  float m = std::fmod(t, period);
  // fmod keeps the sign of t, so negatives shift up one period: with length 3, t = -1 becomes 5
  // and returns 3 - |5 - 3| = 1.
  if (m < 0.0f) m += period;
  return length - std::fabs(m - length);
}

float LinearToSrgb(float linear) {
  if (linear <= 0.0f) return 0.0f;
  if (linear <= 0.0031308f) return 12.92f * linear;
  if (linear >= 1.0f) return 1.0f;
  return 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

float AngleDegrees(const Vec3& a, const Vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la <= 1e-15f || lb <= 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : kForward;
  Vec3 u = up;
  // A nearly parallel hint would make the cross product below vanish, so another axis stands in.
  if (std::fabs(glm::dot(f, glm::normalize(u))) > 0.999f)
    u = std::fabs(f.y) < 0.9f ? kWorldUp : Vec3(0, 0, 1);
  Vec3 r = glm::normalize(glm::cross(u, f));
  u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right (+X), up (+Y), forward (+Z)
  return glm::normalize(glm::quat_cast(m));
}

Quat EulerDegrees(float x, float y, float z) {
  return AngleAxis(y, Vec3(0, 1, 0)) * AngleAxis(x, Vec3(1, 0, 0)) * AngleAxis(z, Vec3(0, 0, 1));
}

}  // namespace gr
