#include "platform/engine.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/immediate_gui.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"

namespace gr {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  // Both clocks advance by the frames' lengths, so every race time agrees with game time (see
  // Frame). Headless the date is fixed, so the same seed gives the same readings; in a window it
  // starts at the real date and time.
  if (options_.headless)
    clock_ = std::make_unique<SimulatedClock>();
  else
    clock_ = std::make_unique<SimulatedClock>(RealClock().Now());
  Random::Seed(options_.seed);
}

Engine::~Engine() {
  // The scene ends before the services its components may still call; a load asked for by an
  // OnDestroy now is dropped.
  switching_ = true;
  if (scene_) scene_->EndAll();
  scene_.reset();
}

void Engine::SetTimeScale(float s) { time_.timeScale = std::isfinite(s) && s > 0.0f ? s : 0.0f; }

std::string Engine::SettingsPath() const {
  std::string path = options_.settingsPath;
  // A headless run (tests, benchmarks, the race and soak commands) must not change the player's
  // own settings: without --settings or GR_SETTINGS it keeps them in memory.
  if (path.empty()) {
    const char* env = std::getenv("GR_SETTINGS");
    path = options_.headless && !(env && *env) ? ":memory:" : SettingsStore::DefaultPath();
  }
  return path;
}

SettingsStore& Engine::Settings() {
  if (!settings_) {
    const std::string path = SettingsPath();
    settings_ =
        path == ":memory:" ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(path);
  }
  return *settings_;
}

SystemLanguage Engine::Language() const {
  if (options_.language) return *options_.language;
  if (!language_) language_ = DetectSystemLanguage();
  return *language_;
}

ImmediateGui& Engine::Gui() {
  if (gui_) return *gui_;
  if (!nullGui_) nullGui_ = std::make_unique<RecordingGui>();
  return *nullGui_;
}

void Engine::OpenUrl(const std::string& url) {
  if (url.empty() || options_.headless) return;
  SDL_OpenURL(url.c_str());
}

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) const { return builders_.count(name) != 0; }

std::vector<std::string> Engine::SceneNames() const {
  std::vector<std::string> names;
  for (auto& [n, b] : builders_) names.push_back(n);
  return names;
}

bool Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Warn("unknown scene \"" + name + "\"; staying in the current scene");
    return false;
  }
  if (inFrame_ || switching_) {
    pendingScene_ = name;
    return true;
  }
  SwitchScene(name);
  return true;
}

bool Engine::LoadSceneNow(const std::string& name) { return LoadScene(name); }

void Engine::SwitchScene(std::string name) {
  pendingScene_.reset();
  switching_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{switching_};
  if (scene_) {
    scene_->EndAll();
    scene_.reset();
  }
  // What the old scene asked for while it ended is moot; the new scene's builder may still ask.
  pendingScene_.reset();
  scene_ = std::make_unique<Scene>(*this, name);
  builders_.at(name)(*scene_);
}

// Time. A frame's length is what the caller hands in: the fixed step headless and in a window run
// on fixed steps (--screenshot), the measured time between frames in a window on real time. Game
// time never runs ahead of the physics: a frame longer than kLongestFrameSeconds counts as that
// long, and physics takes every fixed step of it. A window on real time cuts its frames to
// kLongestRealTimeFrameSeconds before it hands them in, so a device too slow for that runs the game
// in slow motion. The wall clock the game reads (race times, lap times, stall timing) advances by
// the same length as game time, unscaled, so every duration shown or stored agrees with the game:
// when the game slows down, its race clock slows with it, and a pause (time scale 0) still counts.
//
// The frame loop, in this order:
//  1. time: frame count, scaled and unscaled deltas; the wall clock advances by the unscaled length
//  2. components added since the last frame start (Start), then every per-frame call (Update)
//  3. routines whose wait is over, frame listeners (ad stand-ins, sound)
//  4. scene systems: physics, stepped at a fixed 60 Hz on game time
//  5. late per-frame calls (cameras follow the moved bodies)
//  6. GUI passes (headless: one pass on the recording GUI; windowed: the renderer runs them)
//  7. delayed and pending removals, then freeing of removed objects
//  8. a scene change asked for during the frame
void Engine::Frame(double unscaledSeconds) {
  if (!(unscaledSeconds >= 0.0) || !std::isfinite(unscaledSeconds)) unscaledSeconds = 0.0;
  unscaledSeconds = std::min(unscaledSeconds, kLongestFrameSeconds);
  inFrame_ = true;
  // A component that throws leaves the frame; the engine must not think it is still in one.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inFrame_};
  time_.frameCount += 1;
  time_.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
  time_.deltaTime = static_cast<float>(std::min(unscaledSeconds * time_.timeScale, kLongestFrameSeconds));
  time_.time += static_cast<double>(time_.deltaTime);
  time_.unscaledTime += unscaledSeconds;
  clock_->Advance(unscaledSeconds);

  if (scene_) {
    Scene& s = *scene_;
    s.StartPending();
    s.UpdateAll();
    s.TickRoutines();
    // By index: a listener may add a listener.
    for (size_t i = 0; i < frameListeners_.size(); ++i) frameListeners_[i](*this, unscaledSeconds);
    s.StepSystems();
    s.LateUpdateAll();
    if (guiRunner_) {
      guiRunner_(s);
    } else {
      if (auto* rec = dynamic_cast<RecordingGui*>(&Gui())) rec->BeginPass();
      s.GuiPass();
    }
    s.Cleanup();
  } else {
    for (size_t i = 0; i < frameListeners_.size(); ++i) frameListeners_[i](*this, unscaledSeconds);
  }
  input_.EndFrame();
  inFrame_ = false;
  if (pendingScene_) SwitchScene(*pendingScene_);
}

void Engine::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames && !quit_; ++i) Frame(options_.fixedStep);
}

bool Engine::RunUntil(const std::function<bool()>& done, int64_t maxFrames) {
  for (int64_t i = 0; i < maxFrames && !quit_; ++i) {
    if (done()) return true;
    Frame(options_.fixedStep);
  }
  return done();
}

}  // namespace gr
