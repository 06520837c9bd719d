#include <algorithm>

#include "race_fixture.hpp"

namespace gr::test {
namespace {

using std::chrono::milliseconds;

TEST(RaceTimeFormat, MinutesSecondsMilliseconds) {
  const std::pair<Duration, const char*> cases[] = {
      {milliseconds(3 * 60000 + 25500), "03:25.500"},
      {milliseconds(75 * 60000 + 3250), "75:03.250"},
      {milliseconds(125250), "02:05.250"},
      {Duration(0), "00:00.000"},
      {milliseconds(59999), "00:59.999"},
      {Duration(1000999), "00:01.000"},  // below a millisecond is dropped, not rounded
      {milliseconds(125 * 60000 + 7), "125:00.007"},
      {Duration::max(), "--:--.---"},
  };
  for (const auto& [d, text] : cases) EXPECT_EQ(VisibleCounterCell::FormatRaceTime(d), text) << d.count();
}

class RaceResults : public RaceFixture {
 protected:
  // Starts a race of `racers` and runs it to the start signal.
  void ToGo(int racers) {
    RaceManager::RacersCount = racers;
    RaceManager::LapCount = 3;
    StartRace(std::max(6, racers));
    ASSERT_TRUE(RunUntilState("Go"));
  }
  WallTime Start() const { return *t.race->StartTime; }
  LapCounter* Opponent(size_t i) { return CounterOf(t.race->Opponents[i].Get()); }
  // The results step as the player's counter runs it, `raceTime` after the start.
  void PlayerFinishes(Duration raceTime) {
    CounterOf(Player())->EndTime = Start() + raceTime;
    t.race->StopRaceShowResults();
  }
  std::vector<std::pair<std::string, std::string>> Rows() {
    engine.Frame(engine.Options().fixedStep);  // the table fills when its panel first shows
    auto* table = t.table->GetComponent<TableView>();
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r : table->VisibleRows()) {
      auto* cell = table->CellForRow(r)->GetComponent<VisibleCounterCell>();
      rows.emplace_back(cell->m_rowNumberText->text, cell->m_visibleCountText->text);
    }
    return rows;
  }
};

TEST_F(RaceResults, PlayerAheadOfEstimates) {
  ToGo(3);
  RaceManager::PlayerName = "Ann";
  const Duration raceTime = milliseconds(125250);
  // Estimates are race time x laps / laps swept: these sweeps give 2:10 and 2:30.125.
  Opponent(0)->TrackedPathAngle = 1080.0f * 125.25f / 130.0f;
  Opponent(1)->TrackedPathAngle = 1080.0f * 125.25f / 150.125f;
  PlayerFinishes(raceTime);
  ASSERT_TRUE(RaceManager::Results);
  const auto& results = *RaceManager::Results;
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].first, "Ann");
  EXPECT_EQ(results[0].second, raceTime);
  EXPECT_EQ(results[1].second, milliseconds(130000));
  EXPECT_EQ(results[2].second, milliseconds(150125));
  EXPECT_EQ(t.race->NickPool().size(), 18u);  // two names taken out of the pool

  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("1. Ann"), std::string("02:05.250")));
  EXPECT_EQ(rows[1].first, "2. " + *results[1].first);
  EXPECT_EQ(rows[1].second, "02:10.000");
  EXPECT_EQ(rows[2].first, "3. " + *results[2].first);
  EXPECT_EQ(rows[2].second, "02:30.125");
}

TEST_F(RaceResults, FinishedOpponentsAndTies) {
  ToGo(4);
  RaceManager::PlayerName = "Ann";
  const Duration raceTime = milliseconds(100000);
  Opponent(0)->EndTime = Start() + milliseconds(120000);  // finished after: real time, behind
  Opponent(1)->EndTime = Start() + raceTime;              // equal: ranks above the player
  Opponent(2)->EndTime = Start() + milliseconds(90000);   // finished before: real time, first
  Opponent(0)->TrackedPathAngle = 2000.0f;                // angles do not matter once finished
  PlayerFinishes(raceTime);
  const auto& results = *RaceManager::Results;
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].second, milliseconds(90000));
  EXPECT_EQ(results[1].second, raceTime);
  EXPECT_NE(results[1].first, "Ann");
  EXPECT_EQ(results[2].first, "Ann");
  EXPECT_EQ(results[3].second, milliseconds(120000));
}

TEST_F(RaceResults, NoProgressRanksLastWithoutATime) {
  ToGo(4);
  RaceManager::PlayerName = "Ann";
  Opponent(0)->TrackedPathAngle = 0.0f;
  Opponent(1)->TrackedPathAngle = -50.0f;  // went backwards
  Opponent(2)->TrackedPathAngle = 540.0f;
  PlayerFinishes(milliseconds(60000));
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].first, "1. Ann");
  EXPECT_EQ(rows[1].second, "02:00.000");
  EXPECT_EQ(rows[2].second, "--:--.---");
  EXPECT_EQ(rows[3].second, "--:--.---");
}

TEST_F(RaceResults, AbsentNameAndPlayerAlone) {
  ToGo(1);
  PlayerFinishes(milliseconds(75 * 60000 + 3250));
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("1. "), std::string("75:03.250")));
}

TEST_F(RaceResults, NothingBeforeTheStart) {
  RaceManager::RacersCount = 2;
  StartRace();
  RaceManager::StopRaceAndShowResults();
  EXPECT_FALSE(RaceManager::Results);
  EXPECT_FALSE(t.raceResults->ActiveSelf());
}

TEST_F(RaceResults, PlayersLastLapEndsTheRaceInThatFrame) {
  ToGo(3);
  LapCounter* player = CounterOf(Player());
  player->TrackedPathAngle = 1080.5f;
  for (size_t i = 0; i < 2; ++i) Opponent(i)->TrackedPathAngle = 700.0f;
  engine.Frame(engine.Options().fixedStep);
  ASSERT_TRUE(RaceManager::Results);
  ASSERT_TRUE(player->EndTime);
  EXPECT_TRUE(player->Finished());
  EXPECT_EQ(engine.Clock().Now(), *player->EndTime);
  // The player's row is the counter's end minus the start.
  const auto& results = *RaceManager::Results;
  auto mine = std::find_if(results.begin(), results.end(), [](const auto& e) { return !e.first; });
  ASSERT_NE(mine, results.end());
  EXPECT_EQ(mine->second, *player->EndTime - Start());

  // The read-outs and controls go; the opponents drive on.
  EXPECT_TRUE(t.raceResults->ActiveSelf());
  for (SceneObject* o :
       {t.lapPositionText, t.speedText, t.needle, t.accel, t.brake, t.left, t.right, t.respawnPanel})
    EXPECT_FALSE(o->ActiveSelf()) << o->Name();
  EXPECT_EQ(Player()->GetComponent<UserDriver>(), nullptr);
  EXPECT_EQ(Player()->GetComponent<AiDriver>(), nullptr);
  for (auto& car : t.race->Opponents) {
    EXPECT_TRUE(car->GetComponent<AiDriver>()->Enabled());
    EXPECT_FALSE(CounterOf(car.Get())->Finished());
  }
  // The respawn watch cannot bring its button back into sight.
  t.respawnButton->SetActive(true);
  EXPECT_FALSE(t.respawnButton->ActiveInHierarchy());

  engine.RunFrames(10);
  EXPECT_EQ(RaceManager::Results->size(), 3u);  // built once
}

// A 12-car race: wherever the player finishes, the table opens with the player's row wholly in
// view (ten of twelve rows fit), and that row alone is marked, also after scrolling reuses cells.
class ResultsAtThePlayersRow : public RaceResults, public ::testing::WithParamInterface<int> {};

TEST_P(ResultsAtThePlayersRow, OpensWithThePlayersRowInViewAndMarked) {
  const int place = GetParam();
  ToGo(12);
  RaceManager::PlayerName = "Ann";
  ASSERT_EQ(t.race->Opponents.size(), 11u);
  for (int i = 0; i < 11; ++i)  // place - 1 opponents finished ahead of the player, the rest behind
    Opponent(static_cast<size_t>(i))->EndTime =
        Start() + std::chrono::seconds(i < place - 1 ? 60 + i : 200 + i);
  PlayerFinishes(std::chrono::seconds(100));
  const int row = place - 1;
  ASSERT_EQ(RaceManager::PlayerResultRow, static_cast<size_t>(row));
  EXPECT_EQ((*RaceManager::Results)[static_cast<size_t>(row)].first, "Ann");

  engine.Frame(engine.Options().fixedStep);
  auto* table = t.table->GetComponent<TableView>();
  ASSERT_TRUE(table->Loaded());
  ASSERT_EQ(table->RowCount(), 12);
  const float top = 40.0f * static_cast<float>(row);
  EXPECT_GE(top, table->ScrollOffset()) << "the player's row starts above the view";
  EXPECT_LE(top + 40.0f, table->ScrollOffset() + table->ViewportHeight()) << "it ends below the view";

  auto marked = [&] {
    std::vector<int> rows;
    for (int r : table->VisibleRows()) {
      auto* cell = table->CellForRow(r)->GetComponent<VisibleCounterCell>();
      if (cell->m_playerMark->ActiveSelf()) rows.push_back(r);
      EXPECT_EQ(cell->m_rowNumberText->text.ends_with("Ann"), r == row) << r;
    }
    return rows;
  };
  EXPECT_EQ(marked(), std::vector<int>{row});
  for (float offset : {0.0f, 1000.0f, 40.0f * static_cast<float>(row) - 100.0f}) {
    table->SetScrollOffset(offset);
    const auto rows = table->VisibleRows();
    const bool inView = std::find(rows.begin(), rows.end(), row) != rows.end();
    EXPECT_EQ(marked(), inView ? std::vector<int>{row} : std::vector<int>{}) << offset;
  }
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, ResultsAtThePlayersRow, ::testing::Values(1, 6, 12));

TEST_F(RaceResults, NickNamesAreDrawnWithoutRepeats) {
  ToGo(2);
  std::vector<std::string> drawn;
  for (int i = 0; i < 20; ++i) drawn.push_back(t.race->GetRandomUniqueNickName());
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Mitzi"), 2);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(std::unique(drawn.begin(), drawn.end()) - drawn.begin(), 19);
  EXPECT_EQ(t.race->GetRandomUniqueNickName(), "");  // spent
}

}  // namespace
}  // namespace gr::test
