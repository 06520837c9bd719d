#include "ads/top_banner_ads.hpp"
#include "race_fixture.hpp"

namespace gr::test {
namespace {

class RaceButtons : public RaceFixture {
 protected:
  void Click(SceneObject* button) { button->GetComponent<Button>()->Click(); }
  // (time scale, menu panel shown, results panel shown)
  std::tuple<float, bool, bool> Screen() {
    return {engine.TimeScale(), t.menuPanel->ActiveSelf(), t.raceResults->ActiveSelf()};
  }
  void FinishPlayer() {
    CounterOf(Player())->TrackedPathAngle = 360.0f * CounterOf(Player())->LapsToDo + 1.0f;
    engine.Frame(engine.Options().fixedStep);
    ASSERT_TRUE(RaceManager::Results);
  }
};

using S = std::tuple<float, bool, bool>;

TEST_F(RaceButtons, PauseResumeAndResultsAcrossTwoRaces) {
  for (int race = 1; race <= 2; ++race) {
    SCOPED_TRACE(race);
    RaceManager::PlayerCarModel = CarModel::Vaz2107;  // from the menu from now on
    StartRace();
    ASSERT_TRUE(RunUntilState("Go"));
    EXPECT_EQ(Screen(), S(1.0f, false, false));

    Log::Clear();
    Click(t.buttonPause);
    EXPECT_EQ(Screen(), S(0.0f, true, false));
    EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"OnClickMenu", "1"}));
    Click(t.buttonPause);
    EXPECT_EQ(Screen(), S(1.0f, false, false));  // no results yet: the panel stays hidden
    EXPECT_TRUE(Log::Contains("0"));
    Click(t.buttonPause);
    Click(t.buttonResume);
    EXPECT_EQ(Screen(), S(1.0f, false, false));

    FinishPlayer();
    EXPECT_EQ(Screen(), S(1.0f, false, true));
    Click(t.buttonPause);
    EXPECT_EQ(Screen(), S(0.0f, true, false));
    Click(t.buttonResume);
    EXPECT_EQ(Screen(), S(1.0f, false, true));
    Click(t.buttonPause);
    Click(t.buttonPause);
    EXPECT_EQ(Screen(), S(1.0f, false, true));

    // Leave from the pause menu: the menu scene starts unpaused.
    Click(t.buttonPause);
    const int exits = TopBannerAds::ResultsMenuOccurences;
    Click(race == 1 ? t.buttonExit : t.buttonOk);
    EXPECT_EQ(TopBannerAds::ResultsMenuOccurences, exits + 1);
    EXPECT_EQ(engine.TimeScale(), 1.0f);
    EXPECT_EQ(engine.CurrentScene()->Name(), "SceneMainMenu");
    EXPECT_FALSE(RaceManager::RaceManagerObject);  // the controller went with its scene
    EXPECT_TRUE(RaceManager::Results);             // until the next set-up
  }
}

TEST_F(RaceButtons, ExitDuringAFrameLoadsTheMenuAtItsEnd) {
  StartRace();
  engine.RunFrames(2);
  // A click handled inside a frame (as the UI layer does it) switches scenes after that frame.
  engine.AddFrameListener([this](Engine&, double) {
    if (engine.CurrentScene()->Name() == "Track") Click(t.buttonOk);
  });
  engine.Frame(engine.Options().fixedStep);
  EXPECT_EQ(engine.CurrentScene()->Name(), "SceneMainMenu");
}

TEST_F(RaceButtons, RespawnPutsTheCarAboveItsProgressPoint) {
  StartRace();
  ASSERT_TRUE(RunUntilState("Go"));
  auto toCheck = [&] {  // runs through the respawn watch's next check
    engine.Frame(engine.Options().fixedStep);
    while (engine.Time().frameCount % 150 != 0) engine.Frame(engine.Options().fixedStep);
  };
  SceneObject* car = Player();
  car->SetPosition({120.0f, 3.0f, 80.0f});
  car->SetRotation(EulerDegrees(170.0f, 33.0f, 80.0f));  // off the route and upside down
  car->GetComponent<RigidBody>()->SetVelocity({5.0f, 5.0f, 5.0f});
  toCheck();
  EXPECT_TRUE(t.respawnButton->ActiveSelf());

  const RoutePoint point = car->GetComponent<RouteTracker>()->ProgressPoint();
  Click(t.respawnButton);
  EXPECT_EQ(car->Position(), point.position + Vec3(0.0f, 2.0f, 0.0f));
  EXPECT_NEAR(glm::dot(car->Forward(), glm::normalize(point.direction)), 1.0f, 1e-5f);
  EXPECT_GT(car->Up().y, 0.9f);
  EXPECT_FALSE(car->GetComponent<RigidBody>()->IsKinematic());
  toCheck();
  EXPECT_FALSE(t.respawnButton->ActiveSelf());  // back near the route and upright
}

}  // namespace
}  // namespace gr::test
