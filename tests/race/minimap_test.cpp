/*
 * Checks the minimap maths in two parts: fitting a world-space circuit into a unit square of map
 * coordinates, and thinning a closed loop of map points. The fit is measured through the extremes
 * and differences of projected points. The thinning is measured by how far the original points lie
 * from the shortened loop. Map x counts in widths and y in heights, so lengths are comparable only
 * after x is multiplied by the aspect.
 */
#include "race/minimap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gr {
namespace {

// The last sample stops one step short of the first, so the loop closes without a repeated point.
// Height swings 3 units either way, so the input is not flat.
std::vector<Vec3> Ellipse(float rx, float rz, Vec3 c) {
  std::vector<Vec3> pts;
  for (int i = 0; i < 64; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 64.0f;
    pts.push_back(c + Vec3(rx * std::cos(a), 3.0f * std::sin(a * 3.0f), rz * std::sin(a)));
  }
  return pts;
}

TEST(MinimapProjection, KeepsCircuitInsideAndUndistortedForEveryAspect) {
  for (float aspect : {4.0f / 3.0f, 16.0f / 9.0f, 21.0f / 9.0f, 1.0f, 0.5f}) {
    for (auto pts : {Ellipse(400, 100, {1000, 0, -300}), Ellipse(50, 500, {-20, 0, 20})}) {
      auto p = MinimapProjection::Fit(pts, aspect, 0.05f);
      // Starting from the reversed range still catches strays: a point at 1.2 leaves minX at 1 but
      // lifts maxX past its limit.
      float minX = 1, maxX = 0, minY = 1, maxY = 0;
      for (auto& q : pts) {
        Vec2 m = p.ToMap(q);
        minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
        minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
      }
      EXPECT_GE(minX, 0.05f - 1e-4f);
      EXPECT_LE(maxX, 0.95f + 1e-4f);
      EXPECT_GE(minY, 0.05f - 1e-4f);
      EXPECT_LE(maxY, 0.95f + 1e-4f);
      // Fills the tighter direction, and a world unit covers the same pixels both ways.
      EXPECT_TRUE(std::fabs((maxX - minX) - 0.9f) < 1e-3f || std::fabs((maxY - minY) - 0.9f) < 1e-3f);
      // Ten units east and ten north must look equally long. At aspect 2, a rise of 0.01 heights
      // pairs with 0.005 widths, and 0.005 * 2 = 0.01. The minus is there because map y grows
      // downwards.
      Vec2 a = p.ToMap({0, 0, 0}), b = p.ToMap({10, 0, 10});
      EXPECT_NEAR((b.x - a.x) * aspect, -(b.y - a.y), 1e-4f);
    }
  }
}

TEST(MinimapProjection, NorthIsUpAndEastIsRight) {
  auto p = MinimapProjection::Fit({{-10, 0, -10}, {10, 0, 10}}, 1.0f);
  EXPECT_GT(p.ToMap({5, 0, 0}).x, 0.5f);
  EXPECT_LT(p.ToMap({0, 0, 5}).y, 0.5f);
}

// Every point of the loop lies within the tolerance of the simplified loop (x in widths).
float WorstDistance(const std::vector<Vec2>& loop, const std::vector<Vec2>& kept, float aspect) {
  float worst = 0.0f;
  for (const Vec2& q : loop) {
    float best = 1e9f;
    for (size_t i = 0; i < kept.size(); ++i) {
      // The modulo joins the last kept point back to the first, so the closing segment counts too.
      const Vec2 a(kept[i].x * aspect, kept[i].y),
          b(kept[(i + 1) % kept.size()].x * aspect, kept[(i + 1) % kept.size()].y);
      const Vec2 p(q.x * aspect, q.y), ab = b - a;
      // The floor on the divisor avoids 0/0 when two kept points coincide; t is then 0 and the
      // distance is taken to that point.
      const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
      best = std::min(best, glm::length(p - (a + ab * t)));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(MinimapProjection, SimplifiedLoopsKeepTheirShapeWithFewerPoints) {
  struct Case {
    const char* name;
    std::vector<Vec2> loop;
    float aspect;
    size_t atMost;
  };
  std::vector<Vec2> square, circle, stadium;
  for (int i = 0; i < 400; ++i) {
    const float t = static_cast<float>(i) / 100.0f;  // four sides, 100 points each
    const int side = i / 100;
    const float f = t - static_cast<float>(side);
    // The first corner is repeated so that side + 1 stays valid on the fourth side. For example, i
    // = 250 gives side 2, f 0.5 and the point (0.5, 0.9).
    const Vec2 corners[5] = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}};
    square.push_back(glm::mix(corners[side], corners[side + 1], f));
    const float a = 6.2831853f * static_cast<float>(i) / 400.0f;
    circle.push_back({0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)});
    // Two straights joined by half circles, as a circuit is.
    const float u = static_cast<float>(i) / 400.0f * 4.0f;
    if (u < 1.0f)
      stadium.push_back({0.3f + 0.4f * u, 0.2f});
    else if (u < 2.0f)
      stadium.push_back({0.7f + 0.3f * std::sin((u - 1.0f) * 3.14159265f),
                         0.5f - 0.3f * std::cos((u - 1.0f) * 3.14159265f)});
    else if (u < 3.0f)
      stadium.push_back({0.7f - 0.4f * (u - 2.0f), 0.8f});
    else
      stadium.push_back({0.3f - 0.3f * std::sin((u - 3.0f) * 3.14159265f),
                         0.5f + 0.3f * std::cos((u - 3.0f) * 3.14159265f)});
  }
  const float tolerance = 0.002f;
  for (const Case& c : {Case{"square", square, 1.0f, 4}, Case{"circle", circle, 1.0f, 60},
                        Case{"wide circle", circle, 2.0f, 90}, Case{"stadium", stadium, 16.0f / 9.0f, 60}}) {
    SCOPED_TRACE(c.name);
    const std::vector<Vec2> kept = SimplifyLoop(c.loop, tolerance, c.aspect);
    EXPECT_LE(kept.size(), c.atMost);
    EXPECT_GE(kept.size(), 4u);
    EXPECT_LE(WorstDistance(c.loop, kept, c.aspect), tolerance * 1.001f);
    // The points kept are the loop's own, in its order.
    size_t at = 0;
    // The index never moves back, so a kept point that was altered or is out of order runs it to
    // the end and fails.
    for (const Vec2& k : kept) {
      while (at < c.loop.size() && c.loop[at] != k) ++at;
      ASSERT_LT(at, c.loop.size());
    }
  }
  // Too few points to simplify: as they are.
  const std::vector<Vec2> triangle{{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(SimplifyLoop(triangle, 0.1f, 1.0f), triangle);
}

}  // namespace
}  // namespace gr
