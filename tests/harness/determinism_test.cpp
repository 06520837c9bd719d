// The determinism fingerprint: a fixed seeded race (8 cars with pursuit on, two laps, every car
// driven to its finish) hashed once a second of game time (harness/race_fingerprint.hpp), against
// a stored value, and the same in two processes of the game binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/game_process.hpp"
#include "content/content.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// The stored fingerprint of the race below.
//
// It changes whenever anything moves a car differently: the driving (AI, pursuit, recovery), the
// physics or the vehicle kit, the grid, the track data, the order or number of random draws. When
// your change means to do that, run
//   ./build/garage-racer --headless --seed 7 race --track SceneDesert --laps 2 --racers 8 --pursuit on
//       --autopilot --fingerprint
// (one command line), put its output here in the same commit, and say so in the commit message. When your
// change should not move any car (a refactoring, a new HUD text, a faster search giving the same answer), a
// changed value is a bug to find, not a constant to update.
constexpr uint64_t kFingerprint = 0x30a4344847456299;

const char* const kRaceArgs =
    "--headless --seed 7 race --track SceneDesert --laps 2 --racers 8 --pursuit on --autopilot --fingerprint";

RaceRequest FingerprintedRace() {
  RaceRequest r;
  r.scene = "SceneDesert";
  r.laps = 2;
  r.racers = 8;
  r.pursuit = true;
  r.autopilot = true;
  r.fingerprint = true;
  r.runOn = true;
  return r;
}

uint64_t InProcess() {
  RaceManager::ResetStaticPart();
  EngineOptions options;
  options.seed = 7;
  Engine engine(options);
  RegisterContent(engine);
  const RaceOutcome outcome = RunHeadlessRace(engine, FingerprintedRace());
  RaceManager::ResetStaticPart();
  EXPECT_EQ(outcome.end, RaceOutcome::End::Finished);
  EXPECT_TRUE(outcome.allFinished);
  EXPECT_EQ(outcome.cars.size(), 8u);
  return outcome.fingerprint.value_or(0);
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

TEST(Determinism, TheFixedRaceDrivesAsStored) {
  const uint64_t value = InProcess();
  EXPECT_EQ(Hex(value), Hex(kFingerprint)) << "see the comment above kFingerprint";
  // The same process again: nothing of one race leaks into the next.
  EXPECT_EQ(Hex(InProcess()), Hex(value));
}

TEST(Determinism, TheGameBinaryDrivesTheSameInEveryProcess) {
  const GameOutcome first = RunGameProcess(GR_BINARY_DIR "/garage-racer", kRaceArgs);
  const GameOutcome second = RunGameProcess(GR_BINARY_DIR "/garage-racer", kRaceArgs);
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out, Hex(kFingerprint) + "\n") << "see the comment above kFingerprint";
}

}  // namespace
}  // namespace gr
