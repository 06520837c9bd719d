// Siren: both lamps share one sRGB-encoded triangle-wave intensity on game time, every 10th frame,
// on the renderer's own material copies.
#include "cars/siren.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

// Gives two renderers the same material in each slot and points a Siren, which sits on a third
// object, at the first of them. The tests step the engine by a fixed amount per frame and read the
// lamp colours back. A write to the shared material would therefore show in the other slots and on
// the second bar. slotCount is read while the scene is built, so it must be set before Load().
class SirenTest : public ::testing::Test {
 protected:
  // At 0.05 s a frame, ten frames make half a second, so successive lamp updates fall on the
  // middle and the ends of the wave.
  explicit SirenTest(double step = 0.05) : engine(Options(step)) {
    engine.RegisterScene("Track", [this](Scene& s) {
      std::vector<MaterialPtr> slots;
      for (int i = 0; i < slotCount; ++i) slots.push_back(shared);
      bar = s.CreateObject("LightBar");
      renderer = bar->AddComponent<MeshRenderer>(nullptr, slots);
      other = s.CreateObject("OtherBar")->AddComponent<MeshRenderer>(nullptr, slots);
      siren = s.CreateObject("Police")->AddComponent<Siren>();
      siren->SirenObject = bar;
    });
  }
  static EngineOptions Options(double step) {
    EngineOptions o;
    o.fixedStep = step;
    return o;
  }
  void Load() { ASSERT_TRUE(engine.LoadSceneNow("Track")); }
  // Looks the material up anew on each call, so it sees the renderer's own copy once that has
  // replaced the shared one.
  Color Slot(size_t i) { return renderer->Materials()[i]->mainColor; }

  Engine engine;
  int slotCount = 5;
  MaterialPtr shared = MakeMaterial("lamp", {0.3f, 0.3f, 0.3f, 0.3f});
  SceneObject* bar = nullptr;
  MeshRenderer* renderer = nullptr;
  MeshRenderer* other = nullptr;
  Siren* siren = nullptr;
};

// Alpha follows the intensity along with the lamp's own channel, so a dark lamp is zero in all
// four.
void ExpectLamps(const Color& blue, const Color& red, float k) {
  EXPECT_NEAR(blue.x, 0.0f, 1e-6f);
  EXPECT_NEAR(blue.y, 0.0f, 1e-6f);
  EXPECT_NEAR(blue.z, k, 1e-4f);
  EXPECT_NEAR(blue.w, k, 1e-4f);
  EXPECT_NEAR(red.x, k, 1e-4f);
  EXPECT_NEAR(red.y, 0.0f, 1e-6f);
  EXPECT_NEAR(red.z, 0.0f, 1e-6f);
  EXPECT_NEAR(red.w, k, 1e-4f);
}

TEST_F(SirenTest, PulsesOnGameTimeInSrgb) {
  Load();
  // 0.05 s frames: frame 10 is at 0.5 s, 20 at 1 s, 30 at 1.5 s, 40 at 2 s.
  const std::pair<int, float> expected[] = {{10, 0.735357f}, {20, 1.0f}, {30, 0.735357f}, {40, 0.0f}};
  for (auto [frames, k] : expected) {
    // The table holds absolute frame numbers, so the frames already run are subtracted.
    engine.RunFrames(frames - engine.Time().frameCount);
    SCOPED_TRACE(engine.Time().time);
    ExpectLamps(Slot(Siren::BlueSlot), Slot(Siren::RedSlot), k);
  }
  // The wave is at 0.5 here, and sRGB encoding gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.7354.
  // The wave repeats every 2 s, so 3 s is a peak like 1 s.
  EXPECT_NEAR(Siren::Intensity(0.5), 0.735357f, 1e-5f);
  EXPECT_NEAR(Siren::Intensity(3.0), 1.0f, 1e-5f);
  // The other slots and the other renderer sharing the material keep their colour.
  EXPECT_EQ(Slot(0), Color(0.3f, 0.3f, 0.3f, 0.3f));
  EXPECT_EQ(other->Materials()[3]->mainColor, Color(0.3f, 0.3f, 0.3f, 0.3f));
  EXPECT_EQ(shared->mainColor, Color(0.3f, 0.3f, 0.3f, 0.3f));
}

TEST_F(SirenTest, DarkAtTimeZeroAndFrozenWhilePaused) {
  Load();
  // Frames still count while game time stands at 0, so the update at frame 10 takes place. The
  // lamps start at 0.3, so reading zero proves that they were written.
  engine.SetTimeScale(0.0f);
  engine.RunFrames(10);
  EXPECT_EQ(engine.Time().time, 0.0);
  ExpectLamps(Slot(Siren::BlueSlot), Slot(Siren::RedSlot), 0.0f);
}

TEST_F(SirenTest, OnlyEveryTenthFrameChangesTheLamps) {
  Load();
  engine.RunFrames(10);
  // A marker colour that the siren does not produce, so that its next write is noticed.
  renderer->Materials()[Siren::BlueSlot]->mainColor = Color(0.5f);
  engine.RunFrames(9);
  EXPECT_EQ(Slot(Siren::BlueSlot), Color(0.5f));
  // Frame 20 is at 1 s, where the blue lamp is at full intensity and cannot match the marker.
  engine.RunFrames(1);
  EXPECT_NE(Slot(Siren::BlueSlot), Color(0.5f));
}

TEST_F(SirenTest, FewerThanFiveSlotsAreLeftAlone) {
  slotCount = 4;
  Load();
  // Long enough for the updates at frames 10 and 20.
  engine.RunFrames(20);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Slot(i), Color(0.3f, 0.3f, 0.3f, 0.3f));
  siren->SirenObject = nullptr;
  // Passes frame 30 with no light bar set; it only has to run through.
  engine.RunFrames(10);
}

}  // namespace
}  // namespace gr
