// Costs of a race on the real track scenes, headless.
//
// BM_GameLogicFrame/cars: one frame of game logic, every component's start-up, per-frame and late
//   per-frame call, routines, the headless GUI pass and removals, without the physics step; the
//   race is under way (the cars are driving). Timed frame parts only (manual time).
// BM_PhysicsStep/cars: the same frames' physics step alone (one fixed 60 Hz step).
// BM_HeadlessRace/track: a whole 3-lap race with 8 cars from the scene load to the player's
//   finish, the player on autopilot, run by the race command's headless runner. One iteration is
//   one race. sim_x is simulated seconds per second of wall clock (target >= 300);
//   cpu_us_per_car_sim_s is CPU microseconds per car per simulated second (target <= 400).
//
// The frame benchmarks race on "SceneRodnyeProstory" rebuilt with a grid of 24 slots (the game's
// tracks have 16), so that 21 cars fit; the counter "cars" says how many raced.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <string>

#include "content/content.hpp"
#include "content/data/track_data.hpp"
#include "content/geometry/track_geometry.hpp"
#include "content/scenes/track_builder.hpp"
#include "harness/headless_race.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kTracks[] = {"SceneRodnyeProstory", "SceneDesert", "SceneMountain", "SceneSnowHills",
                               "SceneAmazingField",   "ScenePlato",  "SceneKraya",    "SceneDistantTown"};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// "SceneRodnyeProstory" with a grid of 24 slots (the game's tracks have 16), so that the frame
// benchmarks can put 21 cars on it. Its assets are made once for the whole run.
constexpr const char* kWideGridScene = "BenchRodnyeProstory24";
void RegisterWideGridScene(Engine& engine) {
  static const std::shared_ptr<const TrackAssets> assets = [] {
    TrackData data = LoadTrackData(TrackAssetDir() + "/SceneRodnyeProstory.track");
    data.gridSlots = 24;
    return MakeTrackAssets(std::make_shared<const TrackGeometry>(std::move(data)));
  }();
  engine.RegisterScene(kWideGridScene, [](Scene& scene) { BuildTrackScene(scene, *assets); });
}

struct TrackRace {
  std::unique_ptr<Engine> engine;
  PlayerAutopilot pilot;

  TrackRace(const char* scene, int racers, int laps) {
    Log::Clear();
    EngineOptions o;
    o.headless = true;
    o.settingsPath = ":memory:";
    o.seed = 7;
    engine = std::make_unique<Engine>(o);
    RegisterContent(*engine);
    RegisterWideGridScene(*engine);
    engine->AddFrameListener([this](Engine& e, double) {
      if (RaceManager* race = Race()) pilot.Step(e, *race);
    });
    RaceManager::ResetStaticPart();
    RaceManager::PlayerCarModel = CarModel::Vaz2107;
    RaceManager::PlayerCarColor = CarColor::Red;
    RaceManager::LapCount = laps;
    RaceManager::RacersCount = racers;
    RaceManager::PlayerName = "Bench";
    RaceManager::IsPursuitOn = false;
    engine->LoadSceneNow(scene);
  }
  ~TrackRace() {
    engine.reset();
    RaceManager::ResetStaticPart();
  }
  RaceManager* Race() const { return RaceManager::RaceManagerObject.Get(); }
  int Cars() const {
    return Race() ? static_cast<int>(Race()->Opponents.size()) + (Race()->Player ? 1 : 0) : 0;
  }
  bool Started() const { return Race() && Race()->StartTime.has_value(); }

  // One frame in the engine's order, with the logic and the physics parts timed apart.
  void TimedFrame(double& logicSeconds, double& physicsSeconds) {
    Engine& e = *engine;
    const double step = e.Options().fixedStep;
    GameTime& t = e.Time();
    t.frameCount += 1;
    t.unscaledDeltaTime = static_cast<float>(step);
    t.deltaTime = static_cast<float>(step) * t.timeScale;
    t.time += static_cast<double>(t.deltaTime);
    t.unscaledTime += step;
    e.Clock().Advance(step);
    Scene& s = *e.CurrentScene();
    const auto t0 = Clock::now();
    s.StartPending();
    s.UpdateAll();
    s.TickRoutines();
    const auto t1 = Clock::now();
    if (RaceManager* race = Race()) pilot.Step(e, *race);  // the frame listeners' place; not timed
    const auto t2 = Clock::now();
    s.StepSystems();
    const auto t3 = Clock::now();
    s.LateUpdateAll();
    if (auto* rec = dynamic_cast<RecordingGui*>(&e.Gui())) rec->BeginPass();
    s.GuiPass();
    s.Cleanup();
    const auto t4 = Clock::now();
    e.Input().EndFrame();
    logicSeconds = std::chrono::duration<double>((t1 - t0) + (t4 - t3)).count();
    physicsSeconds = std::chrono::duration<double>(t3 - t2).count();
  }

  // Through the countdown and a few seconds of racing, so the cars are spread out and driving.
  void GetGoing() {
    engine->RunUntil([this] { return Started(); }, 60 * 20);
    engine->RunFrames(3 * 60);
  }
};

void FrameBench(benchmark::State& state, bool physics) {
  TrackRace race(kWideGridScene, static_cast<int>(state.range(0)), 1000);
  race.GetGoing();
  if (!race.Started()) {
    state.SkipWithError("the race did not start");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    double logic = 0, phys = 0;
    race.TimedFrame(logic, phys);
    state.SetIterationTime(physics ? phys : logic);
    total += physics ? phys : logic;
  }
  const int cars = race.Cars();
  state.counters["cars"] = cars;
  // The scene's size, for comparing tracks and the flat-world figures.
  Scene& scene = *race.engine->CurrentScene();
  state.counters["objects"] = static_cast<double>(scene.ObjectCount());
  if (auto* world = scene.FindSystem<PhysicsWorld>()) state.counters["bodies"] = world->BodyCount();
  // Microseconds of this part per car per simulated second (60 frames).
  if (cars > 0 && state.iterations() > 0)
    state.counters["us_per_car_sim_s"] = total / static_cast<double>(state.iterations()) * 60.0 * 1e6 / cars;
}

void BM_GameLogicFrame(benchmark::State& state) { FrameBench(state, false); }
void BM_PhysicsStep(benchmark::State& state) { FrameBench(state, true); }
BENCHMARK(BM_GameLogicFrame)
    ->ArgName("cars")
    ->Arg(1)
    ->Arg(8)
    ->Arg(12)
    ->Arg(21)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)
    ->ArgName("cars")
    ->Arg(1)
    ->Arg(8)
    ->Arg(12)
    ->Arg(21)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_HeadlessRace(benchmark::State& state) {
  const char* scene = kTracks[state.range(0)];
  state.SetLabel(scene);
  double simulated = 0, wall = 0, cpu = 0;
  int cars = 0, respawns = 0;
  bool finished = true;
  for (auto _ : state) {
    Log::Clear();
    EngineOptions o;
    o.headless = true;
    o.settingsPath = ":memory:";
    o.seed = 7;
    Engine engine(o);
    RegisterContent(engine);
    // The race command's own runner: what `garage-racer race --headless --autopilot` does.
    RaceRequest request;
    request.scene = scene;
    request.car = CarModel::Vaz2107;
    request.laps = 3;
    request.racers = 8;
    request.name = "Bench";
    request.pursuit = false;
    request.autopilot = true;
    request.maxSeconds = 15 * 60;
    const auto w0 = Clock::now();
    const double c0 = CpuSeconds();
    RaceOutcome outcome = RunHeadlessRace(engine, request);
    const double c1 = CpuSeconds();
    const auto w1 = Clock::now();
    finished = finished && outcome.end == RaceOutcome::End::Finished;
    cars = static_cast<int>(outcome.cars.size());
    respawns += outcome.respawns;
    simulated += outcome.simulatedSeconds;
    wall += std::chrono::duration<double>(w1 - w0).count();
    cpu += c1 - c0;
    state.SetIterationTime(std::chrono::duration<double>(w1 - w0).count());
  }
  if (!finished) state.SkipWithError("the player did not finish within 15 minutes of game time");
  const double n = static_cast<double>(state.iterations());
  state.counters["cars"] = cars;
  state.counters["respawns"] = respawns / n;
  state.counters["sim_s"] = simulated / n;
  state.counters["sim_x"] = wall > 0 ? simulated / wall : 0.0;
  // The same per CPU second: what the race would reach on an otherwise idle core.
  state.counters["sim_x_cpu"] = cpu > 0 ? simulated / cpu : 0.0;
  state.counters["cpu_us_per_car_sim_s"] = simulated > 0 && cars > 0 ? cpu * 1e6 / (cars * simulated) : 0.0;
}
BENCHMARK(BM_HeadlessRace)
    ->ArgName("track")
    ->DenseRange(0, 7)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
