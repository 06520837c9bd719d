// The headless race runner: settings handed over like the garage's, the limit, and the output.
#include "harness/headless_race.hpp"

#include <gtest/gtest.h>

#include "content/scenes/colour_materials.hpp"
#include "content/scenes/track_builder.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

// The settings are static members and outlive a race. Leftovers are planted first, so the checks
// prove that a request without options clears them and doesn't merely leave them alone.
TEST(HeadlessRace, NoOptionsMeansNoSettingsAndSomeMeanTheGaragesFirstRun) {
  RaceManager::PlayerCarModel = CarModel::Uaz469;
  RaceManager::LapCount = 7;
  ApplyRaceSettings(RaceRequest());
  EXPECT_FALSE(RaceManager::PlayerCarModel);
  EXPECT_FALSE(RaceManager::PlayerCarColor);
  EXPECT_EQ(RaceManager::LapCount, 0);
  EXPECT_EQ(RaceManager::RacersCount, 0);
  EXPECT_FALSE(RaceManager::PlayerName);

  // Setting any option fills in all the others: no model, colour, name or number of racers is
  // given here, yet each gets a value.
  RaceRequest some;
  some.laps = 3;
  some.pursuit = false;
  ApplyRaceSettings(some);
  EXPECT_EQ(RaceManager::PlayerCarModel, CarModel::Vaz2107);
  EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Red);
  EXPECT_EQ(RaceManager::LapCount, 3);
  EXPECT_EQ(RaceManager::RacersCount, 1);
  EXPECT_EQ(RaceManager::PlayerName, "Player");
  EXPECT_FALSE(RaceManager::IsPursuitOn);
}

TEST(HeadlessRace, LimitAndMissingRaceAreReported) {
  Engine engine;
  RegisterColourMaterials();
  RegisterTrackScenes(engine);
  RaceRequest r;
  r.scene = "SceneAmazingField";
  r.laps = 2;
  r.maxSeconds = 5.0;  // the countdown alone takes longer
  RaceOutcome out = RunHeadlessRace(engine, r);
  EXPECT_EQ(out.end, RaceOutcome::End::TimeLimit);
  EXPECT_TRUE(out.rows.empty());
  // The run can only stop at the end of a frame, so the time may pass the limit slightly.
  EXPECT_NEAR(out.simulatedSeconds, 5.0, 0.05);

  // Reuses the engine after a run that was cut short. A scene without a race controller must be
  // reported as such and not run until the limit.
  engine.RegisterScene("Bare", [](Scene&) {});
  r.scene = "Bare";
  EXPECT_EQ(RunHeadlessRace(engine, r).end, RaceOutcome::End::NoRace);
}

TEST(HeadlessRace, TextAndJsonOfTheResults) {
  RaceOutcome out;
  out.end = RaceOutcome::End::Finished;
  auto row = [](int rank, std::optional<std::string> name, Duration t, std::string time) {
    RaceRow r;
    r.rank = rank;
    r.name = name;
    r.time = t;
    r.rankText = std::to_string(rank) + ". " + name.value_or("");
    r.timeText = time;
    return r;
  };
  // Each row is a case of its own: a plain name, then quotes, a backslash, a line break and a
  // control character, then Cyrillic with a byte that isn't valid UTF-8, and last neither name nor
  // time. The second name makes the longest line start, 12 characters, so with two spaces all
  // times begin after 14.
  out.rows = {row(1, "Mitzi", std::chrono::milliseconds(125250), "02:05.250"),
              row(2, "a \"b\"\\c\n\x01", std::chrono::milliseconds(130000), "02:10.000"),
              row(3, "Игрок \xff", std::chrono::milliseconds(150125), "02:30.125"),
              row(4, std::nullopt, Duration::max(), "--:--.---")};
  // One row per line whatever the name holds, the times in a column (counted in characters).
  EXPECT_EQ(ResultsText(out),
            "1. Mitzi      02:05.250\n"
            "2. a \"b\"\\c��  02:10.000\n"
            "3. Игрок �    02:30.125\n"
            "4.            --:--.---\n");
  EXPECT_EQ(ResultsJson(out),
            "{\"results\": [{\"rank\": 1, \"name\": \"Mitzi\", \"time_ms\": 125250}, "
            "{\"rank\": 2, \"name\": \"a \\\"b\\\"\\\\c\\n\\u0001\", \"time_ms\": 130000}, "
            "{\"rank\": 3, \"name\": \"Игрок \\ufffd\", \"time_ms\": 150125}, "
            "{\"rank\": 4, \"name\": null, \"time_ms\": null}]}\n");
}

}  // namespace
}  // namespace gr
