// Camera handedness and frustum culling by mesh bounds.
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "platform/render/frustum.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/view_math.hpp"

namespace gr {
namespace {

struct View {
  Mat4 viewProj;
  View(const Vec3& pos, const Quat& rot, float aspect = 16.0f / 9.0f)
      : viewProj(ProjectionMatrix(60.0f, aspect, 0.3f, 500.0f) * ViewMatrix(pos, rot)) {}
};

TEST(RenderView, ForwardIsInFrontAndRightIsOnTheRight) {
  // An unturned camera looks along +Z.
  View v({0, 0, 0}, Quat(1, 0, 0, 0));
  Vec2 s;
  ASSERT_TRUE(ProjectToScreen(v.viewProj, {0, 0, 10}, 1280, 720, s));
  EXPECT_NEAR(s.x, 640.0f, 1e-2f);
  EXPECT_NEAR(s.y, 360.0f, 1e-2f);
  ASSERT_TRUE(ProjectToScreen(v.viewProj, {3, 2, 10}, 1280, 720, s));
  EXPECT_GT(s.x, 640.0f);                                                // +X right
  EXPECT_LT(s.y, 360.0f);                                                // +Y up (screen y grows downwards)
  EXPECT_FALSE(ProjectToScreen(v.viewProj, {0, 0, -10}, 1280, 720, s));  // behind

  // Turned to look along +X (90 degrees about Y, as the game's LookRotation does), world -Z is
  // on the camera's right.
  View turned({0, 0, 0}, LookRotation({1, 0, 0}));
  ASSERT_TRUE(ProjectToScreen(turned.viewProj, {10, 0, -3}, 1280, 720, s));
  EXPECT_GT(s.x, 640.0f);
  EXPECT_FALSE(ProjectToScreen(turned.viewProj, {-10, 0, 0}, 1280, 720, s));
}

TEST(RenderCulling, FrustumKeepsBoxesInViewAndDropsOthers) {
  View v({0, 2, 0}, Quat(1, 0, 0, 0));
  Frustum f = Frustum::FromMatrix(v.viewProj);
  EXPECT_TRUE(f.IntersectsBox({-1, 0, 9}, {1, 2, 11}));           // ahead
  EXPECT_FALSE(f.IntersectsBox({-1, 0, -11}, {1, 2, -9}));        // behind
  EXPECT_FALSE(f.IntersectsBox({-1, 0, 600}, {1, 2, 602}));       // past the far plane
  EXPECT_FALSE(f.IntersectsBox({200, 0, 10}, {202, 2, 12}));      // far off to the right
  EXPECT_TRUE(f.IntersectsBox({-500, -1, -500}, {500, 0, 500}));  // ground under and around the camera
  // A box straddling the left edge of the view is kept.
  EXPECT_TRUE(f.IntersectsBox({-13, 0, 10}, {-9, 2, 12}));
  EXPECT_FALSE(f.IntersectsBox({-25, 0, 10}, {-15, 2, 12}));
}

TEST(RenderCulling, WorldBoundsFollowTheTransform) {
  Vec3 mn, mx;
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::mat4_cast(AngleAxis(90.0f, {0, 1, 0})) *
           glm::scale(Mat4(1.0f), Vec3(2.0f));
  TransformBounds(m, {-1, -1, -3}, {1, 1, 3}, mn, mx);
  // The long local Z axis now lies along world X, doubled.
  EXPECT_NEAR(mn.x, 4.0f, 1e-4f);
  EXPECT_NEAR(mx.x, 16.0f, 1e-4f);
  EXPECT_NEAR(mn.z, -2.0f, 1e-4f);
  EXPECT_NEAR(mx.y, 2.0f, 1e-4f);
}

TEST(RenderCulling, CullItemsKeepsOrderAndCounts) {
  View v({0, 2, 0}, Quat(1, 0, 0, 0));
  Frustum f = Frustum::FromMatrix(v.viewProj);
  std::vector<DrawItem> in(4), out;
  const float zs[] = {10.0f, -10.0f, 30.0f, 900.0f};
  for (int i = 0; i < 4; ++i) {
    in[i].first = static_cast<uint32_t>(i);
    in[i].boundsMin = {-1, 0, zs[i] - 1};
    in[i].boundsMax = {1, 2, zs[i] + 1};
  }
  EXPECT_EQ(CullItems(f, in, out), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].first, 0u);
  EXPECT_EQ(out[1].first, 2u);
}

}  // namespace
}  // namespace gr
