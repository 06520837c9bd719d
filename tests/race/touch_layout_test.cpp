/*
 * Checks that touch choices are kept in SettingsStore as text, with near spellings reading back as
 * false, and that Mirror flips a UiRect in place between the left and right edges.
 */
#include "race/touch_layout.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

TEST(TouchLayout, StoredChoicesAreTrueOrFalseAndOffWhenAbsentOrOdd) {
  SettingsStore store;
  EXPECT_FALSE(TouchLayout::Read(store, TouchLayout::SwapSidesKey));
  TouchLayout::Write(store, TouchLayout::SwapSidesKey, true);
  EXPECT_EQ(store.Get("TouchSwapSides"), "True");
  EXPECT_TRUE(TouchLayout::Read(store, TouchLayout::SwapSidesKey));
  // "true" differs from the stored "True" only in case, so a read that ignored case would fail
  // here.
  for (const char* odd : {"true", "1", "yes", ""}) {
    store.Set(TouchLayout::AutoAccelerateKey, odd);
    EXPECT_FALSE(TouchLayout::Read(store, TouchLayout::AutoAccelerateKey)) << odd;
  }
}

TEST(TouchLayout, SwappingMirrorsTheButtonsIntoTheOtherCorner) {
  Engine engine;
  engine.RegisterScene("S", [](Scene&) {});
  engine.LoadSceneNow("S");
  Scene& s = *engine.CurrentScene();
  SceneObject* b = s.CreateObject("LeftButton");
  auto* r = b->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = {0.0f, 1.0f};
  r->pivot = {0.0f, 1.0f};
  r->offset = {28.0f, -28.0f};
  // Only x changes: anchor and pivot go from 0 to 1 and the offset from 28 to -28, keeping the gap
  // to the edge.
  TouchLayout::Mirror(*b);
  EXPECT_EQ(r->anchorMin, Vec2(1.0f, 1.0f));
  EXPECT_EQ(r->pivot, Vec2(1.0f, 1.0f));
  EXPECT_EQ(r->offset, Vec2(-28.0f, -28.0f));
  TouchLayout::Mirror(*b);
  EXPECT_EQ(r->anchorMin, Vec2(0.0f, 1.0f));
  EXPECT_EQ(r->offset, Vec2(28.0f, -28.0f));
}

}  // namespace
}  // namespace gr
