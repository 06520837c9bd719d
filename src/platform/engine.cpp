#include "platform/engine.hpp"

#include <SDL.h>

#include "platform/immediate_gui.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"

namespace gr {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (options_.headless)
    clock_ = std::make_unique<SimulatedClock>();
  else
    clock_ = std::make_unique<RealClock>();
  Random::Seed(options_.seed);
}

Engine::~Engine() {
  // The scene ends before the services its components may still call.
  scene_.reset();
}

SettingsStore& Engine::Settings() {
  if (!settings_) {
    std::string path = options_.settingsPath.empty() ? SettingsStore::DefaultPath() : options_.settingsPath;
    settings_ = path == ":memory:" ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(path);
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

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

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
  if (!inFrame_) {
    SwitchScene(name);
    return true;
  }
  pendingScene_ = name;
  return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    Log::Warn("unknown scene \"" + name + "\"; staying in the current scene");
    return false;
  }
  SwitchScene(name);
  return true;
}

void Engine::SwitchScene(const std::string& name) {
  pendingScene_.reset();
  if (scene_) {
    scene_->EndAll();
    scene_.reset();
  }
  scene_ = std::make_unique<Scene>(*this, name);
  builders_.at(name)(*scene_);
}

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
  if (!(unscaledSeconds >= 0.0)) unscaledSeconds = 0.0;
  inFrame_ = true;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
  time_.deltaTime = static_cast<float>(unscaledSeconds) * time_.timeScale;
  time_.time += static_cast<double>(time_.deltaTime);
  time_.unscaledTime += unscaledSeconds;
  clock_->Advance(unscaledSeconds);

  if (scene_) {
    Scene& s = *scene_;
    s.StartPending();
    s.UpdateAll();
    s.TickRoutines();
    for (auto& l : frameListeners_) l(*this, unscaledSeconds);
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
    for (auto& l : frameListeners_) l(*this, unscaledSeconds);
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
