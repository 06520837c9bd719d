/*
 * Builds the view and projection matrices, whose product ProjectToScreen uses to turn world points
 * into pixels.
 */
#include "platform/render/view_math.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace gr {

Mat4 ViewMatrix(const Vec3& position, const Quat& rotation) {
  Mat4 cameraToWorld = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation));
  // Mirroring Z flips the winding of every triangle: front faces wind clockwise on screen.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Mat4 ProjectionMatrix(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  // Written as negated comparisons so that NaN, which fails every comparison, also gets the
  // fallback.
  if (!(aspect > 0.0f)) aspect = 1.0f;
  if (!(nearPlane > 0.0f)) nearPlane = 0.01f;
  if (!(farPlane > nearPlane)) farPlane = nearPlane + 1.0f;
  if (!(fovDegrees > 1.0f && fovDegrees < 179.0f)) fovDegrees = 60.0f;
  return glm::perspective(glm::radians(fovDegrees), aspect, nearPlane, farPlane);
}

bool ProjectToScreen(const Mat4& viewProj, const Vec3& world, float width, float height, Vec2& screen) {
  Vec4 clip = viewProj * Vec4(world, 1.0f);
  // At or behind the camera w is zero or negative, and dividing by it would blow up or mirror the
  // point.
  if (clip.w <= 1e-5f) return false;
  Vec3 ndc = Vec3(clip) / clip.w;
  if (ndc.z < -1.0f || ndc.z > 1.0f) return false;
  // Y is flipped: 1 maps to 0, -1 to height.
  screen = {(ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height};
  return true;
}

}  // namespace gr
