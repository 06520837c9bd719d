// The eight track scenes: a route of the right length that laps count forward, a grid on the road,
// every reference of the race controller wired, the screen the race expects, a modest scene.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/data/data_file.hpp"
#include "content/scenes/colour_materials.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"

namespace gr {
namespace {

// Each test runs once per track scene, with the scene's name as its parameter and an engine of its
// own. The scene is loaded but no frame has run, so a test that needs a live race controller must
// run frames itself.
class TrackScenes : public ::testing::TestWithParam<std::string> {
 protected:
  // Scenes are registered before they are looked up, and the race settings are applied before the
  // load that uses them. A failed assertion here keeps the test body from running, so the tests
  // may use race_ without checking it.
  void SetUp() override {
    RegisterColourMaterials();
    RegisterTrackScenes(engine_);
    ApplyRaceSettings(RaceRequest());  // as when the scene is opened on its own
    ASSERT_TRUE(engine_.HasScene(GetParam())) << "the track's file did not load";
    ASSERT_TRUE(engine_.LoadSceneNow(GetParam()));
    race_ = FindRaceManager(*engine_.CurrentScene());
    ASSERT_NE(race_, nullptr);
    geometry_ = LoadTrackGeometry(GetParam());
  }
  // Asks the engine each time, so after a second load it gives the new scene.
  Scene& S() { return *engine_.CurrentScene(); }

  Engine engine_;
  // Belongs to the scene loaded in SetUp. A test that loads again has to look the controller up
  // anew.
  RaceManager* race_ = nullptr;
  // Loaded apart from the scene, by the track's name, so that the built objects can be compared
  // with the track's data.
  std::shared_ptr<const TrackGeometry> geometry_;
};

TEST_P(TrackScenes, RouteIsACircuitThatLapsCountForward) {
  engine_.RunFrames(1);  // the race controller goes live
  ASSERT_EQ(RaceManager::RaceManagerObject.Get(), race_);
  ASSERT_TRUE(race_->Waypoints);
  auto* route = race_->Waypoints->GetComponent<WaypointRoute>();
  ASSERT_NE(route, nullptr);
  EXPECT_GT(route->Length(), 800.0f);
  EXPECT_LT(route->Length(), 2500.0f);
  // The waypoints are checked against the geometry within 2 percent, for example 38 m on a route
  // of 1900 m.
  EXPECT_NEAR(route->Length(), geometry_->Length(), 0.02f * geometry_->Length())
      << "the route follows the road";

  // A lap counter carried twice round the route forward, from the start line, sweeps +720 (a
  // little more: it measures in three dimensions, and the road rises and falls round the centre).
  SceneObject* probe = S().CreateObject("Probe");
  auto* counter = probe->AddComponent<LapCounter>();
  // A goal far beyond the two laps driven here, so that the counter does not reach it during the
  // sweep.
  counter->LapsToDo = 100.0f;
  // The start line is a distance along the geometry, whose length may differ slightly from the
  // route's. Going through the position gives the matching distance on the route.
  const float start = route->NearestDistance(geometry_->At(geometry_->StartDistance()).position);
  probe->SetPosition(route->PointAt(start).position);
  // The probe must stand on the start line before Start. Start and Update are called by hand, with
  // no frames run, so each Update sees exactly one move of 2 m.
  counter->Start();
  for (float d = 0.0f; d <= 2.0f * route->Length(); d += 2.0f) {
    // start + d runs well past the length of the route, so this relies on PointAt carrying on
    // round the circuit.
    probe->SetPosition(route->PointAt(start + d).position);
    counter->Update();
  }
  // The last step may end almost 2 m short of two full laps. On the shortest route allowed, 800 m,
  // that is on average 2 / 800 * 360 = 0.9 degrees, so the lower bound is 719 and not 720.
  EXPECT_GT(counter->TrackedPathAngle, 719.0f);
  EXPECT_LT(counter->TrackedPathAngle, 728.0f);
}

TEST_P(TrackScenes, GridHasTwelveSlotsOrMoreOnTheRoadFacingForward) {
  ASSERT_GE(race_->Places.size(), 12u);
  const TrackData& d = geometry_->Data();
  std::vector<Vec3> seen;
  for (auto& place : race_->Places) {
    ASSERT_TRUE(place);
    Vec3 p = place->Position();
    TrackGeometry::Nearest n = geometry_->NearestRoute(p.x, p.z, 50.0f);
    // The search reaches 50 m from the slot. The index must be checked before it is used on the
    // samples just below.
    ASSERT_GE(n.sample, 0);
    const RouteSample& s = geometry_->Samples()[static_cast<size_t>(n.sample)];
    // On a 12 m road a slot's centre may be up to 4.8 m from the centre line, which leaves 1.2 m
    // to the edge.
    EXPECT_LT(n.lateral, d.roadWidth * 0.5f - 1.2f) << place->Name() << " is off the asphalt";
    EXPECT_NEAR(p.y, s.position.y, 1.0f) << place->Name();
    // A cosine of 0.95 allows about 18 degrees between the slot's heading and the road's.
    EXPECT_GT(glm::dot(place->Forward(), s.direction), 0.95f) << place->Name() << " faces off the route";
    // Each slot is compared with those before it, so every pair is measured once.
    for (const Vec3& q : seen)
      EXPECT_GT(glm::length(p - q), 4.5f) << place->Name() << " overlaps another slot";
    seen.push_back(p);
  }
}

TEST_P(TrackScenes, EveryReferenceOfTheRaceIsWired) {
  RaceManager& r = *race_;
  EXPECT_TRUE(r.TextTemplate.Valid());
  // A valid template only shows that something is assigned. Making an object from it shows that it
  // carries the world text label.
  SceneObject* text = S().Instantiate(r.TextTemplate, Vec3(0.0f), Quat(1, 0, 0, 0));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->GetComponent<WorldTextLabel>(), nullptr);
  ASSERT_TRUE(r.Speedometer);
  EXPECT_NE(r.Speedometer->Parent(), nullptr) << "the needle turns under its dial";
  ASSERT_TRUE(r.SpeedText);
  EXPECT_NE(r.SpeedText->GetComponent<TextLabel>(), nullptr);
  ASSERT_TRUE(r.LapPositionText);
  EXPECT_NE(r.LapPositionText->GetComponent<TextLabel>(), nullptr);
  ASSERT_TRUE(r.Waypoints);
  EXPECT_EQ(r.Waypoints->Name(), "Waypoints");
  EXPECT_GT(r.Waypoints->ChildCount(), 50u);
  for (auto& t : r.CarTemplates) EXPECT_TRUE(t.Valid());
  ASSERT_TRUE(r.SimpleViewController);
  auto* source = r.SimpleViewController->GetComponent<SimpleTableViewController>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->m_tableView);
  EXPECT_TRUE(source->m_cellTemplate.Valid());
  ASSERT_TRUE(r.World);
  EXPECT_EQ(r.World->GetComponent<RaceManager>(), race_);
  ASSERT_TRUE(r.CarCameraRig);
  EXPECT_NE(r.CarCameraRig->GetComponent<FollowCamera>(), nullptr);
  EXPECT_NE(r.CarCameraRig->GetComponent<Camera>(), nullptr);
  EXPECT_TRUE(r.RaceResults);
  EXPECT_TRUE(r.LapCenter);
  EXPECT_TRUE(r.LapStart);
  for (auto* b : {&r.ButtonPause, &r.ButtonResume, &r.ButtonExit, &r.ButtonOk, &r.AccelButton, &r.BrakeButton,
                  &r.LeftButton, &r.RightButton, &r.RespawnButton}) {
    ASSERT_TRUE(*b);
    EXPECT_NE((*b)->GetComponent<Button>(), nullptr) << (*b)->Name();
  }
  EXPECT_TRUE(r.MenuPanel);
  ASSERT_NE(r.RespawnButton->Parent(), nullptr);
  EXPECT_EQ(r.RespawnButton->Parent()->GetComponent<Canvas>(), nullptr)
      << "the button has a panel of its own";
  EXPECT_NE(S().Find("Pivot"), nullptr);
  // No frame has run since SetUp, so the start time must still be empty.
  EXPECT_FALSE(r.StartTime);

  // The set-up fills the rest: the player, the opponents, and the player's driving buttons.
  RaceRequest four;
  // The number includes the player, so four racers leave the three opponents expected below.
  four.racers = 4;
  ApplyRaceSettings(four);
  ASSERT_TRUE(engine_.LoadSceneNow(GetParam()));
  // The second load replaced the scene, so race_ and r belong to the old one and are not used from
  // here on.
  RaceManager* live = FindRaceManager(S());
  engine_.RunFrames(2);
  ASSERT_TRUE(live->Player);
  EXPECT_EQ(live->Opponents.size(), 3u);
  auto* driver = live->Player->GetComponent<UserDriver>();
  ASSERT_NE(driver, nullptr);
  // The buttons are compared with those of the live controller, which shows that the driver is
  // wired to the screen of its own scene.
  EXPECT_EQ(driver->accelButton.Get(), live->AccelButton.Get());
  EXPECT_EQ(driver->brakeButton.Get(), live->BrakeButton.Get());
  EXPECT_EQ(driver->leftButton.Get(), live->LeftButton.Get());
  EXPECT_EQ(driver->rightButton.Get(), live->RightButton.Get());
}

TEST_P(TrackScenes, PanelsSitUnderTheLocalizerWithTheirTexts) {
  SceneObject* canvas = S().Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_NE(canvas->GetComponent<Localizer>(), nullptr);
  ASSERT_TRUE(race_->MenuPanel && race_->RaceResults);
  EXPECT_TRUE(race_->MenuPanel->IsDescendantOf(canvas));
  EXPECT_TRUE(race_->RaceResults->IsDescendantOf(canvas));
  EXPECT_FALSE(race_->MenuPanel->ActiveSelf());
  EXPECT_FALSE(race_->RaceResults->ActiveSelf());
  // Gathers the texts of all labels below root into a set, so neither their order nor repeats
  // matter. The two panels are inactive at this point, and their labels must be found all the
  // same.
  auto texts = [](SceneObject* root) {
    std::vector<TextLabel*> labels;
    root->GetComponentsInChildren<TextLabel>(labels);
    std::set<std::string> out;
    for (auto* l : labels) out.insert(l->text);
    return out;
  };
  auto menu = texts(race_->MenuPanel.Get());
  for (const char* t : {"Pause menu", "Resume", "Exit"}) EXPECT_TRUE(menu.count(t)) << t;
  auto results = texts(race_->RaceResults.Get());
  for (const char* t : {"Results", "OK"}) EXPECT_TRUE(results.count(t)) << t;
  EXPECT_TRUE(texts(canvas).count(geometry_->Data().title)) << "the track's title is shown";
}

TEST_P(TrackScenes, SceneryStaysModest) {
  // Weak hardware draws this scene: the ground, road and scenery together stay within a budget.
  size_t triangles = 0;
  // Three indices make a triangle. A mesh shared by several renderers is counted once for each of
  // them, as it is drawn that often.
  for (SceneObject* o : S().AllObjects())
    if (auto* r = o->GetComponent<MeshRenderer>(); r && r->GetMesh())
      for (auto& sub : r->GetMesh()->submeshes) triangles += sub.size() / 3;
  EXPECT_LT(triangles, 45000u);
  EXPECT_GT(triangles, 8000u) << "a track with next to nothing in it";
}

// The scene name becomes part of the test name, so names must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(EightTracks, TrackScenes, ::testing::ValuesIn(TrackSceneNames()),
                         [](const auto& info) { return info.param; });

// Being a plain TEST, this does not use the fixture of the same name and does the registration and
// loading itself.
TEST(TrackScenes, RussianDeviceSeesTheRaceInRussian) {
  // The screen's Localizer starts before the race controller, which looks up its HUD words.
  EngineOptions options;
  // The language has to be in the options before the engine is built from them.
  options.language = SystemLanguage::Russian;
  Engine engine(options);
  RegisterColourMaterials();
  RegisterTrackScenes(engine);
  ApplyRaceSettings(RaceRequest());
  ASSERT_TRUE(engine.LoadSceneNow("SceneDesert"));
  engine.RunFrames(3);
  RaceManager* race = FindRaceManager(*engine.CurrentScene());
  const std::string lap = race->LapPositionText->GetComponent<TextLabel>()->text;
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(lap.rfind("Круг ", 0), 0u) << lap;
  EXPECT_NE(lap.find("Место "), std::string::npos) << lap;
  EXPECT_NE(race->SpeedText->GetComponent<TextLabel>()->text.find("Км/ч"), std::string::npos);
  std::vector<TextLabel*> labels;
  race->MenuPanel->GetComponentsInChildren<TextLabel>(labels);
  std::set<std::string> texts;
  for (auto* l : labels) texts.insert(l->text);
  EXPECT_TRUE(texts.count("Пауза"));
  EXPECT_TRUE(texts.count("Назад"));
  EXPECT_TRUE(texts.count("Выход"));
  // The language and the dictionary are static and outlive this engine. They are emptied so that
  // later tests do not start in Russian.
  Localizer::currentLanguage.reset();
  Localizer::dictionary.reset();
}

TEST(TrackScenes, EachTrackHasItsOwnLook) {
  // Two tracks with the same horizon colour, or the same props and ground, would fall together in
  // a set and bring its size below eight.
  std::set<std::tuple<float, float, float>> skies;
  std::set<std::string> scenery;
  for (const std::string& name : TrackSceneNames()) {
    auto geometry = LoadTrackGeometry(name);
    const TrackData& d = geometry->Data();
    skies.insert({d.environment.skyHorizon.x, d.environment.skyHorizon.y, d.environment.skyHorizon.z});
    std::string kinds;
    for (auto& p : d.props) kinds += p.kind + " ";
    scenery.insert(kinds + d.terrain.texture);
  }
  EXPECT_EQ(skies.size(), 8u);
  EXPECT_EQ(scenery.size(), 8u);
}

TEST(TrackScenes, BadTrackFileIsLeftOutWithAWarning) {
  // The loader names the file and the fault; other tracks still register.
  EXPECT_THROW(LoadTrackGeometry("SceneNoSuchTrack"), DataError);
  // EXPECT_THROW checks only the type, so a second call is made to read the message. If nothing
  // were thrown, the check above would already have failed.
  try {
    LoadTrackGeometry("SceneNoSuchTrack");
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("SceneNoSuchTrack.track: cannot be read"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace gr
