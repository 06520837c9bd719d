// The chased player's warning on a real track: shown while a pursuer within 50 m has the player's
// car as its target, hidden otherwise and once the results are up; in the device's language.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cars/pursuit.hpp"
#include "content/content.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/widgets.hpp"
#include "race/race_hud.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

class PursuitWarning : public ::testing::Test {
 protected:
  void Start(std::optional<SystemLanguage> language = std::nullopt) {
    EngineOptions options;
    options.settingsPath = ":memory:";
    options.language = language;
    engine_ = std::make_unique<Engine>(options);
    RegisterContent(*engine_);
    RaceRequest request;
    request.scene = "SceneDesert";
    request.racers = 3;
    request.pursuit = true;
    ApplyRaceSettings(request);
    ASSERT_TRUE(engine_->LoadSceneNow("SceneDesert"));
    race_ = FindRaceManager(*engine_->CurrentScene());
    ASSERT_NE(race_, nullptr);
    for (int i = 0; i < 60 * 12 && !race_->StartTime; ++i) engine_->RunFrames(1);
    ASSERT_TRUE(race_->StartTime);
    police_ = engine_->CurrentScene()->Find("Police");
    ASSERT_NE(police_, nullptr);
    // The test chooses the police car's target and place: its own choice and driving stand still.
    police_->GetComponent<Pursuit>()->SetEnabled(false);
    police_->GetComponent<AiDriver>()->SetEnabled(false);
    police_->GetComponent<RigidBody>()->SetKinematic(true);
    std::vector<RaceHud*> huds;
    engine_->CurrentScene()->Find("Canvas")->GetComponentsInChildren<RaceHud>(huds);
    ASSERT_FALSE(huds.empty());
    warning_ = huds.front()->PursuitWarning.Get();
    ASSERT_NE(warning_, nullptr);
  }
  void TearDown() override { Localizer::currentLanguage.reset(); }
  // The police car `metres` behind the player's, chasing `target`; the frame after.
  bool Shown(SceneObject* target, float metres) {
    SceneObject* player = race_->Player.Get();
    police_->SetPositionAndRotation(player->Position() - player->Forward() * metres, player->Rotation());
    police_->GetComponent<Pursuit>()->Target = target;
    engine_->RunFrames(1);
    return warning_->ActiveInHierarchy();
  }

  std::unique_ptr<Engine> engine_;
  RaceManager* race_ = nullptr;
  SceneObject* police_ = nullptr;
  SceneObject* warning_ = nullptr;
};

TEST_F(PursuitWarning, ShownWhileAPursuerCloseByChasesThePlayer) {
  Start();
  EXPECT_FALSE(warning_->ActiveInHierarchy());
  SceneObject* player = race_->Player.Get();
  SceneObject* opponent = race_->Opponents[0].Get();
  SceneObject* route = engine_->CurrentScene()->Find(Pursuit::RouteTargetName);
  struct Case {
    SceneObject* target;
    float metres;
    bool shown;
  };
  const Case cases[] = {{player, 30.0f, true},    {player, 49.0f, true}, {player, 51.0f, false},
                        {opponent, 20.0f, false}, {route, 10.0f, false}, {player, 10.0f, true}};
  for (const Case& c : cases)
    EXPECT_EQ(Shown(c.target, c.metres), c.shown) << c.target->Name() << " at " << c.metres << " m";
  EXPECT_EQ(warning_->GetComponent<TextLabel>()->text, "Police on your tail!");

  // The results hide it with the read-outs.
  RaceManager::StopRaceAndShowResults();
  EXPECT_FALSE(Shown(player, 10.0f));
}

TEST_F(PursuitWarning, SaysItInRussianOnARussianDevice) {
  Start(SystemLanguage::Russian);
  EXPECT_EQ(warning_->GetComponent<TextLabel>()->text, "Полиция на хвосте!");
  EXPECT_TRUE(Shown(race_->Player.Get(), 20.0f));
}

}  // namespace
}  // namespace gr
