// Whole races on every track: the player on autopilot against five AI cars, two laps, seed 7.
// Every car must get round and count its laps, and the results must come out sorted and in the
// table's formats.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "content/scenes/colour_materials.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"

namespace gr {
namespace {

RaceOutcome Race(const std::string& scene, bool runOn) {
  EngineOptions options;
  options.seed = 7;
  Engine engine(options);
  RegisterColourMaterials();
  RegisterTrackScenes(engine);
  RaceRequest request;
  request.scene = scene;
  request.laps = 2;
  request.racers = 6;
  request.autopilot = true;
  request.maxSeconds = 900.0;
  request.runOn = runOn;
  return RunHeadlessRace(engine, request);
}

class RaceEndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(RaceEndToEnd, EveryCarLapsAndTheResultsAreSortedAndFormatted) {
  RaceOutcome out = Race(GetParam(), true);
  ASSERT_EQ(out.end, RaceOutcome::End::Finished) << "the player did not finish within 900 s";
  ASSERT_EQ(out.rows.size(), 6u);
  const std::regex rank(R"(^([1-6])\. .*$)"), time(R"(^\d{2,}:\d{2}\.\d{3}$)");
  int players = 0;
  for (size_t i = 0; i < out.rows.size(); ++i) {
    const RaceRow& r = out.rows[i];
    EXPECT_EQ(r.rank, static_cast<int>(i) + 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.rankText, m, rank)) << r.rankText;
    EXPECT_EQ(m[1].str(), std::to_string(i + 1));
    EXPECT_TRUE(std::regex_match(r.timeText, time)) << r.timeText;
    if (i > 0) {
      EXPECT_LE(out.rows[i - 1].time, r.time) << "rows out of order at " << i;
    }
    EXPECT_GT(r.time, std::chrono::seconds(30)) << "two laps in no time";
    players += r.name == std::optional<std::string>("Player");
  }
  EXPECT_EQ(players, 1);
  // Every car of the grid went round twice and was counted home.
  ASSERT_EQ(out.cars.size(), 6u);
  for (const CarFinish& car : out.cars) {
    EXPECT_GT(car.laps, 2.0f) << car.car;
    EXPECT_TRUE(car.time) << car.car << " did not finish";
  }
  RecordProperty("simulated_seconds", std::to_string(out.simulatedSeconds));
}

INSTANTIATE_TEST_SUITE_P(EightTracks, RaceEndToEnd, ::testing::ValuesIn(TrackSceneNames()),
                         [](const auto& info) { return info.param; });

TEST(RaceEndToEnd, SameSeedSameResults) {
  RaceOutcome a = Race("SceneAmazingField", false), b = Race("SceneAmazingField", false);
  ASSERT_EQ(a.end, RaceOutcome::End::Finished);
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (size_t i = 0; i < a.rows.size(); ++i) {
    EXPECT_EQ(a.rows[i].name, b.rows[i].name);
    EXPECT_EQ(a.rows[i].time, b.rows[i].time);
  }
  EXPECT_EQ(a.frames, b.frames);
}

}  // namespace
}  // namespace gr
