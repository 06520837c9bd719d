// Cost of the physics with 1, 8, 12 and 21 AI cars racing on a flat world round the test loop.
//
// BM_PhysicsStep: the physics world's part of a frame alone (one fixed 60 Hz step: vehicles,
// Bullet, transforms), timed between the frame listener that runs just before the scene's systems
// and a system stepped right after the physics world. BM_RaceFrame: a whole headless frame (AI drivers,
// trackers, physics). BM_TrackStep / BM_TrackFrame: the same on a real track scene (terrain, road and barrier
// meshes, the scene's own extra cars) with 8 racers. sim_x is simulated seconds per second of CPU: the race's
// speed-up over real time; allocs_per_frame counts heap allocations (C++ and Bullet's) during the timed
// frames.
#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "../tests/platform/vehicle_fixture.hpp"
#include "content/content.hpp"
#include "harness/headless_race.hpp"
#include "platform/files.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"

namespace {
long allocations = 0;
void* CountingAlloc(size_t size) {
  ++allocations;
  return std::malloc(size);
}
void CountingFree(void* p) { std::free(p); }
}  // namespace

// Counting replacements of the global allocation functions (they pair with each other).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace gr {
namespace {

using Clock = std::chrono::steady_clock;

// Stepped right after the physics world (systems step in the order they were made): reads the clock.
struct AfterPhysics : SceneSystem {
  explicit AfterPhysics(Scene&) {}
  Clock::time_point stamp;
  void Step(Scene&, const GameTime&) override { stamp = Clock::now(); }
};

// Times the physics part of every frame of `engine`'s current scene from now on.
struct PhysicsStopwatch {
  Clock::time_point before;
  AfterPhysics* after = nullptr;
  explicit PhysicsStopwatch(Engine& engine) {
    Scene& scene = *engine.CurrentScene();
    scene.System<PhysicsWorld>();
    after = &scene.System<AfterPhysics>();
    engine.AddFrameListener([this](Engine&, double) { before = Clock::now(); });
  }
  double Seconds() const { return std::chrono::duration<double>(after->stamp - before).count(); }
};

struct Race {
  test::VehicleWorld w;

  explicit Race(int cars) {
    w.AddGround();
    w.AddRoute();
    const auto tunings = LoadVehicleTunings(AssetFolder::File("cars/tunings.txt"));
    const char* models[] = {"VazNiva", "Vaz21099", "Vaz2107", "Vaz2108", "Uaz469"};
    // A grid two abreast behind the start, as the race places it.
    for (int i = 0; i < cars; ++i) {
      const float back = -10.0f * static_cast<float>(i / 2);
      auto car =
          w.AddCarOnRoute("Car" + std::to_string(i), back, i % 2 ? 2.5f : -2.5f, tunings.at(models[i % 5]));
      car.ai->cornerCaution = 0.3f + 0.1f * static_cast<float>(i % 5);
    }
    w.Run(3 * 60);  // off the line and spread out
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Race race(static_cast<int>(state.range(0)));
  PhysicsStopwatch watch(race.w.GetEngine());
  for (auto _ : state) {
    race.w.Run(1);
    state.SetIterationTime(watch.Seconds());
  }
  state.counters["sim_x"] = benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["cars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(8)->Arg(12)->Arg(21)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RaceFrame(benchmark::State& state) {
  btAlignedAllocSetCustom(CountingAlloc, CountingFree);
  Race race(static_cast<int>(state.range(0)));
  const long before = allocations;
  for (auto _ : state) race.w.Run(1);
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.counters["sim_x"] = benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate);
  // CPU seconds per car per simulated second (the budget is 400 us).
  state.counters["cpu_per_car_sim_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) / 60.0,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(8)->Arg(12)->Arg(21)->Unit(benchmark::kMicrosecond);

// A real track after the start, its race running on.
struct TrackRace {
  Engine engine{[] {
    EngineOptions o;
    o.headless = true;
    o.settingsPath = ":memory:";
    return o;
  }()};
  int cars = 0;
  explicit TrackRace(const char* scene) {
    RegisterContent(engine);
    RaceRequest r;
    r.scene = scene;
    r.racers = 8;
    r.laps = 20;
    r.autopilot = true;
    r.maxSeconds = 20.0;  // past the countdown, the field spread out
    RunHeadlessRace(engine, r);
    for (SceneObject* o : engine.CurrentScene()->AllObjects())
      cars += o->GetComponent<VehicleDrive>() != nullptr;
  }
};

void BM_TrackStep(benchmark::State& state) {
  TrackRace race("SceneRodnyeProstory");
  PhysicsStopwatch watch(race.engine);
  for (auto _ : state) {
    race.engine.Frame(1.0 / 60.0);
    state.SetIterationTime(watch.Seconds());
  }
  state.counters["cars"] = race.cars;
}
BENCHMARK(BM_TrackStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TrackFrame(benchmark::State& state) {
  TrackRace race("SceneRodnyeProstory");
  for (auto _ : state) race.engine.Frame(1.0 / 60.0);
  state.counters["cars"] = race.cars;
  state.counters["sim_x"] = benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TrackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gr

BENCHMARK_MAIN();
