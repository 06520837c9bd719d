// The HUD's additions around the race rules: lap timer, best times, restart, estimate marker.
#include <gtest/gtest.h>

#include "platform/map_widget.hpp"
#include "platform/settings_store.hpp"
#include "race/best_times.hpp"
#include "race/race_hud.hpp"
#include "race_fixture.hpp"

namespace gr::test {
namespace {
using std::chrono::milliseconds;

class RaceAdditions : public RaceFixture {
 protected:
  SceneObject *timer = nullptr, *best = nullptr, *footnote = nullptr, *restart = nullptr;
  SceneObject* map = nullptr;
  RaceHud* hud = nullptr;

  void StartWithExtras(int racers) {
    RaceManager::RacersCount = racers;
    RaceManager::LapCount = 2;
    RaceManager::PlayerName = "Ann";
    StartRace(6, [this](Scene& s, TrackObjects& objs) {
      timer = s.CreateObject("LapTimer");
      timer->AddComponent<TextLabel>();
      best = s.CreateObject("BestTime", objs.raceResults);
      best->AddComponent<TextLabel>();
      footnote = s.CreateObject("Footnote", objs.raceResults);
      footnote->AddComponent<TextLabel>("* still racing: time estimated");
      restart = s.CreateObject("ButtonRestart", objs.menuPanel);
      restart->AddComponent<Button>();
      hud = s.CreateObject("Hud")->AddComponent<RaceHud>();
      hud->Race = objs.race;
      hud->LapTimerText = timer;
      hud->BestTimeText = best;
      hud->EstimateFootnote = footnote;
      hud->ButtonRestart = restart;
      map = s.CreateObject("Map");
      map->AddComponent<UiRect>()->size = {200.0f, 100.0f};
      map->AddComponent<MapWidget>();
      hud->MinimapView = map;
    });
    ASSERT_TRUE(RunUntilState("Go"));
  }
  WallTime Start() const { return *t.race->StartTime; }
  LapCounter* Opponent(size_t i) { return CounterOf(t.race->Opponents[i].Get()); }
  // `raceTime` passes on the clock and in game time alike (paused, so no car moves meanwhile),
  // then the player finishes: the results step, and the rest of a frame, so the HUD sees the
  // results as a player would.
  void PlayerFinishes(Duration raceTime) {
    engine.SetTimeScale(0.0f);
    for (double left = Seconds(raceTime); left > 0.0; left -= 1.0) engine.Frame(std::min(left, 1.0));
    engine.SetTimeScale(1.0f);
    ASSERT_EQ(Clock().Now(), Start() + raceTime);
    FinishNow();
  }
  void FinishNow() {
    CounterOf(Player())->EndTime = Clock().Now();
    t.race->StopRaceShowResults();
    engine.Frame(engine.Options().fixedStep);
  }
};

TEST_F(RaceAdditions, EstimateMarkerExactlyForOpponentsStillRacing) {
  StartWithExtras(4);
  EXPECT_FALSE(footnote->ActiveSelf());
  Opponent(0)->EndTime = Start() + milliseconds(50000);  // finished: a real time
  Opponent(1)->TrackedPathAngle = 500.0f;                // still racing: an estimate
  Opponent(2)->TrackedPathAngle = 0.0f;                  // no progress: still an estimate
  PlayerFinishes(milliseconds(60000));
  const auto& results = *RaceManager::Results;
  const auto& estimated = RaceManager::ResultEstimated;
  ASSERT_EQ(estimated.size(), results.size());
  EXPECT_EQ(estimated, (std::vector<bool>{false, false, true, true}));  // 50 s, Ann, estimate, none
  EXPECT_EQ(results[1].first, "Ann");
  EXPECT_TRUE(footnote->ActiveSelf());

  // The cell puts the marker in its own label; the time keeps its format.
  SceneObject* row = engine.CurrentScene()->CreateObject("Row");
  auto* cell = row->AddComponent<VisibleCounterCell>();
  cell->m_rowNumberText = engine.CurrentScene()->CreateObject("Rank", row)->AddComponent<TextLabel>();
  cell->m_visibleCountText = engine.CurrentScene()->CreateObject("Time", row)->AddComponent<TextLabel>();
  cell->m_estimateMarkerText = engine.CurrentScene()->CreateObject("Mark", row)->AddComponent<TextLabel>();
  const std::pair<int, const char*> rows[] = {{0, ""}, {1, ""}, {2, "*"}, {3, "*"}, {4, ""}};
  for (auto [r, mark] : rows) {
    cell->SetRowNumber(r);
    EXPECT_EQ(cell->m_estimateMarkerText->text, mark) << r;
  }
  cell->SetRowNumber(2);
  EXPECT_EQ(cell->m_visibleCountText->text.find('*'), std::string::npos);
}

TEST_F(RaceAdditions, NoFootnoteWhenEveryoneFinished) {
  StartWithExtras(2);
  Opponent(0)->EndTime = Start() + milliseconds(70000);
  PlayerFinishes(milliseconds(60000));
  EXPECT_EQ(RaceManager::ResultEstimated, (std::vector<bool>{false, false}));
  EXPECT_FALSE(footnote->ActiveSelf());
}

TEST_F(RaceAdditions, BestTimeRecordedPerTrackAndLapsAndShown) {
  StartWithExtras(1);
  PlayerFinishes(milliseconds(90000));
  EXPECT_TRUE(hud->NewBestTime());
  EXPECT_EQ(best->GetComponent<TextLabel>()->text, "New best!");
  EXPECT_EQ(*BestTimes::Get(engine.Settings(), "Track", 2), milliseconds(90000));

  // A slower race keeps the record and shows it.
  engine.LoadSceneNow("Track");
  engine.Frame(engine.Options().fixedStep);
  ASSERT_TRUE(RunUntilState("Go"));
  PlayerFinishes(milliseconds(95000));
  EXPECT_FALSE(hud->NewBestTime());
  EXPECT_EQ(best->GetComponent<TextLabel>()->text, "Best time 01:30.000");
  EXPECT_EQ(*BestTimes::Get(engine.Settings(), "Track", 2), milliseconds(90000));
}

TEST_F(RaceAdditions, NoBestTimeFromARaceWhoseClockDisagreesWithTheGame) {
  StartWithExtras(1);
  Clock().Skip(std::chrono::seconds(90));  // the race clock jumps; no game time passes
  Log::Clear();
  FinishNow();
  EXPECT_FALSE(hud->NewBestTime());
  EXPECT_FALSE(BestTimes::Get(engine.Settings(), "Track", 2));
  EXPECT_EQ(best->GetComponent<TextLabel>()->text, "");
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_NE(Log::Lines()[0].find("not kept"), std::string::npos) << Log::Lines()[0];
}

TEST_F(RaceAdditions, LapTimerRunsOnTheWallClockAndKeepsTheBestLap) {
  StartWithExtras(1);
  auto* label = timer->GetComponent<TextLabel>();
  LapCounter* player = CounterOf(Player());
  Clock().Skip(milliseconds(40000));  // a pause counts, as in the race time
  player->TrackedPathAngle = 370.0f;  // first lap done
  engine.Frame(engine.Options().fixedStep);
  ASSERT_TRUE(hud->PlayerLapTimes().Best());
  EXPECT_GE(*hud->PlayerLapTimes().Best(), milliseconds(40000));
  EXPECT_NE(label->text.find("Lap time 00:00."), std::string::npos) << label->text;
  EXPECT_NE(label->text.find("Best lap 00:40."), std::string::npos) << label->text;
}

TEST_F(RaceAdditions, MinimapShowsTheCircuitAndEveryCarWithThePlayerOnTop) {
  StartWithExtras(4);
  engine.RunFrames(3);  // at least one refresh
  const auto* widget = map->GetComponent<MapWidget>();
  ASSERT_FALSE(widget->outline.empty());
  for (const Vec2& p : widget->outline) {
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 1.0f);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.y, 1.0f);
  }
  ASSERT_EQ(widget->dots.size(), 4u);
  // Drawn last, so on top, and apart from the opponents by its colour and size.
  const MapWidget::Dot& player = widget->dots.back();
  EXPECT_GT(player.radius, widget->dots.front().radius);
  EXPECT_NE(player.color, widget->dots.front().color);
}

TEST_F(RaceAdditions, TheLapTimerGoesWithTheResults) {
  StartWithExtras(2);
  EXPECT_TRUE(timer->ActiveSelf());
  PlayerFinishes(milliseconds(60000));
  EXPECT_FALSE(timer->ActiveSelf());
}

TEST_F(RaceAdditions, RestartStartsTheSameRaceAgainUnpaused) {
  StartWithExtras(3);
  t.race->OnClickMenu();  // paused
  ASSERT_EQ(engine.TimeScale(), 0.0f);
  Ref<RaceManager> before(t.race);
  restart->GetComponent<Button>()->Click();
  engine.Frame(engine.Options().fixedStep);
  EXPECT_FALSE(before);  // the old race ended with its scene
  EXPECT_EQ(engine.CurrentScene()->Name(), "Track");
  EXPECT_EQ(engine.TimeScale(), 1.0f);
  EXPECT_EQ(RaceManager::RacersCount, 3);
  EXPECT_EQ(RaceManager::LapCount, 2);
  EXPECT_EQ(*RaceManager::PlayerName, "Ann");
  engine.Frame(engine.Options().fixedStep);  // the new race's set-up
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->State(), "start");
  EXPECT_FALSE(race->StartTime);
  EXPECT_FALSE(RaceManager::Results);
  EXPECT_EQ(race->Opponents.size(), 2u);
}

}  // namespace
}  // namespace gr::test
