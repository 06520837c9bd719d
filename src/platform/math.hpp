// Vector types and the small helpers the game shares (triangle wave, sRGB encoding).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <numbers>

namespace gr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Colour value: red, green, blue, alpha, each 0..1.
using Color = glm::vec4;

inline constexpr float kPi = std::numbers::pi_v<float>;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
/// The game's forward axis is +Z, right is +X (left-handed view of a Y-up world).
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

/// Triangle wave from 0 up to L and back over 2L: L - |(t mod 2L) - L|.
float PingPong(float t, float length);

/// Standard sRGB linear-to-gamma transfer function.
float LinearToSrgb(float linear);

/// Unsigned angle between two vectors in degrees, 0..180; 0 when either has zero length.
float AngleDegrees(const Vec3& a, const Vec3& b);

/// Rotation about an axis by degrees.
Quat AngleAxis(float degrees, const Vec3& axis);

/// Rotation whose forward (+Z) looks along `forward`, with `up` as the up hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = kWorldUp);

/// Rotation from Euler angles in degrees (applied Z, then X, then Y).
Quat EulerDegrees(float x, float y, float z);

}  // namespace gr
