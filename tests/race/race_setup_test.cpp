/*
 * Checks how a race is prepared: first the normalising of the static settings, then the grid, cars
 * and scene state that the first frame after loading the track leaves behind. The settings live in
 * statics on RaceManager, so they must be set before that frame and reset between cases. Car
 * models, colours and the player's slot are random; the tests seed the generator and compare the
 * grid with a replay of the same draws. Later cases cover a lone player, too many racers, a car
 * copy that fails and the system language message.
 */
#include <set>

#include "cars/car_painter.hpp"
#include "cars/player_respawn.hpp"
#include "platform/random.hpp"
#include "race_fixture.hpp"

namespace gr::test {
namespace {

TEST(RaceSettings, NormalisationTable) {
  // Inputs are the asked laps and racers and the number of grid slots; the want fields are what
  // the statics hold afterwards. Laps below 1 become 1. Racers of 0 or less become 2, yet 1 stays
  // 1, a race alone. The upper cap is the smaller of the slot count and 21, which is the 20 names
  // of the pool plus the player: 30 racers on 40 slots gives 21, 9 on 6 gives 6.
  struct Case {
    int32_t laps, racers;
    size_t slots;
    int32_t wantLaps, wantRacers;
  };
  const Case cases[] = {
      {0, 4, 6, 1, 4}, {-5, 4, 6, 1, 4},   {1, 4, 6, 1, 4},    {3, 4, 6, 3, 4},  // laps
      {3, 0, 6, 3, 2}, {3, -1, 6, 3, 2},   {3, 1, 6, 3, 1},                      // racers
      {3, 9, 6, 3, 6}, {3, 30, 40, 3, 21}, {3, 21, 40, 3, 21},                   // capped to grid / name pool
  };
  for (const auto& c : cases) {
    // NormalizeSettings writes its result back into the statics, so each row starts from a reset.
    ResetRaceStatics();
    RaceManager::LapCount = c.laps;
    RaceManager::RacersCount = c.racers;
    RaceManager::NormalizeSettings(c.slots);
    EXPECT_EQ(RaceManager::LapCount, c.wantLaps) << c.laps;
    EXPECT_EQ(RaceManager::RacersCount, c.wantRacers) << c.racers << " on " << c.slots;
  }
  // These tests have no fixture to clean up after them; without this reset the last row's settings
  // would reach the next test.
  ResetRaceStatics();
}

TEST(RaceSettings, CapIsLogged) {
  ResetRaceStatics();
  // Emptied first, so the message found below can only come from this call.
  Log::Clear();
  RaceManager::RacersCount = 9;
  RaceManager::NormalizeSettings(6);
  EXPECT_TRUE(Log::Contains("RacersCount 9 is more than this race can hold; racing with 6"));
  ResetRaceStatics();
}

TEST(RaceSettings, AbsentModelMeansNoMenuAndPursuit) {
  ResetRaceStatics();
  RaceManager::NormalizeSettings(6);
  EXPECT_EQ(RaceManager::PlayerCarModel, CarModel::Vaz2107);
  EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Red);
  EXPECT_TRUE(RaceManager::IsPursuitOn);

  // With a model already chosen, the pursuit setting is kept as given and only the absent colour
  // is filled in, with red.
  ResetRaceStatics();
  RaceManager::PlayerCarModel = CarModel::Uaz469;
  RaceManager::IsPursuitOn = false;
  RaceManager::NormalizeSettings(6);
  EXPECT_FALSE(RaceManager::IsPursuitOn);
  EXPECT_EQ(RaceManager::PlayerCarModel, CarModel::Uaz469);
  EXPECT_EQ(RaceManager::PlayerCarColor, CarColor::Red);
  ResetRaceStatics();
}

TEST(RaceSettings, LapCenterAbsentWithoutController) {
  ResetRaceStatics();
  EXPECT_EQ(RaceManager::GetLapCenter(), nullptr);
  RaceManager::StopRaceAndShowResults();  // no controller: nothing happens
  EXPECT_FALSE(RaceManager::Results);
}

class RaceSetup : public RaceFixture {};

// The set-up's draws in their order: the player's slot, then model and colour per opponent.
struct Draws {
  int playerSlot;
  std::vector<CarModel> models;
  std::vector<CarColor> colors;
};
// Reseeds the shared generator and spends draws from it, so a caller must seed again before
// running the real set-up. Order and ranges have to match the set-up exactly: one extra draw
// shifts every later one. For four racers it makes seven draws, one slot and then three pairs. The
// upper bound of Range is exclusive, as the array indexing relies on.
Draws ReplayDraws(uint64_t seed, int racers) {
  const CarModel pool[] = {CarModel::VazNiva, CarModel::Vaz21099, CarModel::Vaz2107, CarModel::Vaz2108};
  const CarColor colours[] = {CarColor::Red,   CarColor::Blue,  CarColor::Magenta,
                              CarColor::Black, CarColor::White, CarColor::Green};
  Random::Seed(seed);
  Draws d;
  d.playerSlot = Random::Range(0, racers);
  for (int i = 0; i < racers; ++i) {
    // The player's model and colour come from the settings, so this slot spends no draws.
    if (i == d.playerSlot) continue;
    d.models.push_back(pool[Random::Range(0, 4)]);
    d.colors.push_back(colours[Random::Range(0, 6)]);
  }
  return d;
}

TEST_F(RaceSetup, GridFollowsTheDrawsInOrder) {
  // A seed that puts the player on slot 1 of four.
  uint64_t seed = 1;
  while (ReplayDraws(seed, 4).playerSlot != 1) ++seed;
  const Draws want = ReplayDraws(seed, 4);

  RaceManager::PlayerCarModel = CarModel::Vaz2108;
  RaceManager::PlayerCarColor = CarColor::Green;
  RaceManager::LapCount = 3;
  RaceManager::RacersCount = 4;
  RaceManager::Results.emplace();  // left over from an earlier race
  Register(6);
  ASSERT_TRUE(engine.LoadSceneNow("Track"));
  // Rewinds to the start of the sequence that ReplayDraws consumed; the set-up draws from it
  // during the frame below.
  Random::Seed(seed);
  engine.Frame(engine.Options().fixedStep);
  RaceManager& race = *t.race;

  EXPECT_FALSE(RaceManager::Results);
  EXPECT_EQ(RaceManager::RaceManagerObject.Get(), &race);
  EXPECT_EQ(race.State(), "start");
  EXPECT_FLOAT_EQ(race.TimeLeft(), 7.0f - 1.0f / 60.0f);  // the first loop ran after the set-up
  EXPECT_FALSE(race.StartTime);

  SceneObject* player = Player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Name(), "PlayerCar");
  EXPECT_EQ(player->Position(), t.places[1]->Position());
  EXPECT_EQ(ModelOfCar(*player), CarModel::Vaz2108);
  EXPECT_EQ(PaintOfCar(*player), Resources::LoadMaterial("MaterialGreen"));

  ASSERT_EQ(race.Opponents.size(), 3u);
  // Names carry the grid slot, not the place in Opponents: the second opponent is Car2 and stands
  // on places[2].
  const char* names[] = {"Car0", "Car2", "Car3"};
  const int slots[] = {0, 2, 3};
  for (size_t k = 0; k < 3; ++k) {
    SceneObject* car = race.Opponents[k].Get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Name(), names[k]);
    EXPECT_EQ(car->Position(), t.places[static_cast<size_t>(slots[k])]->Position());
    EXPECT_EQ(ModelOfCar(*car), want.models[k]) << names[k];
    EXPECT_EQ(PaintOfCar(*car), CarPainter::GetCarMaterialByCarColor(want.colors[k])) << names[k];
    EXPECT_NE(car->GetComponent<EmergencyReverseMovement>(), nullptr);
    EXPECT_EQ(car->GetComponent<PlayerRespawn>(), nullptr);
    EXPECT_FALSE(car->GetComponent<AiDriver>()->Enabled());
    EXPECT_FALSE(car->GetComponent<UserDriver>()->Enabled());
    EXPECT_FALSE(CounterOf(car)->IsPlayer);
    EXPECT_FLOAT_EQ(CounterOf(car)->LapsToDo, 3.0f);
    EXPECT_EQ(car->GetComponent<RouteTracker>()->Route(), t.waypoints->GetComponent<WaypointRoute>());
  }

  EXPECT_EQ(player->GetComponent<EmergencyReverseMovement>(), nullptr);
  EXPECT_NE(player->GetComponent<PlayerRespawn>(), nullptr);
  EXPECT_FALSE(player->GetComponent<AiDriver>()->Enabled());
  EXPECT_FALSE(player->GetComponent<UserDriver>()->Enabled());
  EXPECT_TRUE(CounterOf(player)->IsPlayer);
  EXPECT_FLOAT_EQ(CounterOf(player)->LapsToDo, 3.0f);
  EXPECT_EQ(player->GetComponent<RouteTracker>()->Route(), t.waypoints->GetComponent<WaypointRoute>());
  EXPECT_EQ(t.cameraRig->GetComponent<FollowCamera>()->Target(), player);

  for (SceneObject* place : t.places) EXPECT_FALSE(place->ActiveSelf()) << place->Name();
  EXPECT_FALSE(t.lapCenter->ActiveSelf());
  EXPECT_FALSE(t.lapStart->ActiveSelf());
  EXPECT_EQ(RaceManager::GetLapCenter(), t.lapCenter);
  EXPECT_EQ(RaceManager::GetLapStart(), t.lapStart);
  EXPECT_EQ(t.viewController->GetComponent<SimpleTableViewController>()->m_numRows, 4);
  // Still full: the set-up gives no opponent a nickname.
  EXPECT_EQ(race.NickPool().size(), 20u);
}

// The player drives the Uaz here, which shows that the model itself is available and only the
// opponents' pool leaves it out. Twelve seeds with five opponents each give 60 draws, enough for
// the four pool models to turn up.
TEST_F(RaceSetup, NoOpponentEverDrivesAnUaz) {
  std::set<CarModel> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    ResetRaceStatics();
    RaceManager::PlayerCarModel = CarModel::Uaz469;
    RaceManager::RacersCount = 6;
    Register(6);
    ASSERT_TRUE(engine.LoadSceneNow("Track"));
    Random::Seed(seed);
    engine.Frame(engine.Options().fixedStep);
    EXPECT_EQ(ModelOfCar(*Player()), CarModel::Uaz469);
    for (auto& car : t.race->Opponents) {
      auto m = ModelOfCar(*car);
      ASSERT_TRUE(m);
      EXPECT_NE(*m, CarModel::Uaz469);
      seen.insert(*m);
    }
  }
  EXPECT_EQ(seen.size(), 4u);  // the whole pool shows up, nothing else
}

// With one racer the slot draw is Range(0, 1), which can only give 0.
TEST_F(RaceSetup, PlayerAloneStartsOnSlotZero) {
  RaceManager::RacersCount = 1;
  StartRace(6);
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->Position(), t.places[0]->Position());
  EXPECT_TRUE(t.race->Opponents.empty());
  for (SceneObject* place : t.places) EXPECT_FALSE(place->ActiveSelf());
}

TEST_F(RaceSetup, DefaultSettingsRaceARedLada) {
  StartRace(6);
  EXPECT_EQ(ModelOfCar(*Player()), CarModel::Vaz2107);
  EXPECT_EQ(PaintOfCar(*Player()), Resources::LoadMaterial("MaterialRed"));
  EXPECT_TRUE(RaceManager::IsPursuitOn);
  EXPECT_EQ(t.race->Opponents.size(), 1u);  // two racers
}

// The cap is written back to RacersCount, so the opponents (4 - 1 = 3) and the table's row count
// follow the reduced number.
TEST_F(RaceSetup, TooManyRacersAreCutToTheGrid) {
  RaceManager::RacersCount = 12;
  StartRace(4);
  EXPECT_EQ(RaceManager::RacersCount, 4);
  EXPECT_NE(Player(), nullptr);
  EXPECT_EQ(t.race->Opponents.size(), 3u);
  EXPECT_EQ(t.viewController->GetComponent<SimpleTableViewController>()->m_numRows, 4);
}

// Slots are filled in rising order and the set-up stops at the first copy that fails. Since
// opponents cannot draw the Uaz, that is the player's slot: were it 2, Car0 and Car1 would exist
// and nothing after them. The steps that follow the cars, hiding the places and setting the row
// count, are then not reached.
TEST_F(RaceSetup, FailedCopyEndsTheSetUpQuietly) {
  RaceManager::RacersCount = 4;
  RaceManager::PlayerCarModel = CarModel::Uaz469;  // the only template that fails
  Register(6, [](Scene& s, TrackObjects&) {
    s.SetCopyFailure([](const Template& tpl) { return tpl.Name() == "Car template UAZ469Model"; });
  });
  ASSERT_TRUE(engine.LoadSceneNow("Track"));
  Random::Seed(7);
  const int playerSlot = ReplayDraws(7, 4).playerSlot;
  // ReplayDraws has used up the sequence, so it is rewound for the set-up to draw the same slot.
  Random::Seed(7);
  engine.Frame(engine.Options().fixedStep);
  EXPECT_EQ(Player(), nullptr);
  EXPECT_EQ(t.race->Opponents.size(), static_cast<size_t>(playerSlot));  // the slots before the player's
  for (SceneObject* place : t.places) EXPECT_TRUE(place->ActiveSelf());
  EXPECT_EQ(t.viewController->GetComponent<SimpleTableViewController>()->m_numRows, 99);
  engine.RunFrames(30);  // the loop copes with the missing player
}

// Needs an engine of its own because the language is fixed by the options it is built with. The
// scene holds just a World object, so the message does not depend on a complete track.
TEST_F(RaceSetup, RussianDeviceIsLogged) {
  Engine russian(TestOptions(SystemLanguage::Russian));
  russian.RegisterScene("S", [](Scene& s) {
    SceneObject* w = s.CreateObject("World");
    w->AddComponent<RaceManager>()->World = w;
  });
  ASSERT_TRUE(russian.LoadSceneNow("S"));
  russian.Frame(1.0 / 60.0);
  EXPECT_TRUE(Log::Contains("This system is in Russian."));
}

}  // namespace
}  // namespace gr::test
