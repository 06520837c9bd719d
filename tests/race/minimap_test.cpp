/*
 * Fits synthetic circuits into the unit square of the map and checks margins, scale and
 * orientation. Ellipses far from the origin, one wide and one tall, are projected at several
 * aspect ratios, so either direction can be the limiting one.
 */
#include "race/minimap.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace gr {
namespace {

std::vector<Vec3> Ellipse(float rx, float rz, Vec3 c) {
  std::vector<Vec3> pts;
  for (int i = 0; i < 64; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 64.0f;
    // The height wave of 3 units gives the circuit hills, while the checks look at map x and y
    // alone.
    pts.push_back(c + Vec3(rx * std::cos(a), 3.0f * std::sin(a * 3.0f), rz * std::sin(a)));
  }
  return pts;
}

TEST(MinimapProjection, KeepsCircuitInsideAndUndistortedForEveryAspect) {
  for (float aspect : {4.0f / 3.0f, 16.0f / 9.0f, 21.0f / 9.0f, 1.0f, 0.5f}) {
    for (auto pts : {Ellipse(400, 100, {1000, 0, -300}), Ellipse(50, 500, {-20, 0, 20})}) {
      auto p = MinimapProjection::Fit(pts, aspect, 0.05f);
      float minX = 1, maxX = 0, minY = 1, maxY = 0;
      for (auto& q : pts) {
        Vec2 m = p.ToMap(q);
        minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
        minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
      }
      // The margin of 0.05 leaves a span of 0.9. At aspect 1 the 800 by 200 ellipse spans 0.9 by
      // 0.225.
      EXPECT_GE(minX, 0.05f - 1e-4f);
      EXPECT_LE(maxX, 0.95f + 1e-4f);
      EXPECT_GE(minY, 0.05f - 1e-4f);
      EXPECT_LE(maxY, 0.95f + 1e-4f);
      // Fills the tighter direction, and a world unit covers the same pixels both ways.
      EXPECT_TRUE(std::fabs((maxX - minX) - 0.9f) < 1e-3f || std::fabs((maxY - minY) - 0.9f) < 1e-3f);
      Vec2 a = p.ToMap({0, 0, 0}), b = p.ToMap({10, 0, 10});
      // Map x is a share of the width and y of the height, so x is scaled by the aspect before
      // comparing. The minus is there because y falls as world z grows.
      EXPECT_NEAR((b.x - a.x) * aspect, -(b.y - a.y), 1e-4f);
    }
  }
}

TEST(MinimapProjection, NorthIsUpAndEastIsRight) {
  auto p = MinimapProjection::Fit({{-10, 0, -10}, {10, 0, 10}}, 1.0f);
  EXPECT_GT(p.ToMap({5, 0, 0}).x, 0.5f);
  EXPECT_LT(p.ToMap({0, 0, 5}).y, 0.5f);
}

}  // namespace
}  // namespace gr
