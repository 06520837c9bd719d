// Camera matrices for the game's axes (+X right, +Y up, +Z forward) in OpenGL clip space.
#pragma once

#include "platform/math.hpp"

namespace gr {

/// World to eye space for a camera at `position` with `rotation`. OpenGL's eye space looks
/// down -Z, the game's cameras look down +Z: the camera's local Z is mirrored, so what lies at
/// local +Z is in front and what lies at local +X is on the right of the screen.
Mat4 ViewMatrix(const Vec3& position, const Quat& rotation);

/// Perspective projection, vertical field of view in degrees, depth to -1..1.
Mat4 ProjectionMatrix(float fovDegrees, float aspect, float nearPlane, float farPlane);

/// A world point in screen pixels (y downwards) and its distance along the view; false when
/// the point is behind the camera or outside the depth range.
bool ProjectToScreen(const Mat4& viewProj, const Vec3& world, float width, float height, Vec2& screen);

}  // namespace gr
