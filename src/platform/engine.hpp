// Engine: the platform services and the one frame loop that drives a scene, windowed or headless.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/game_time.hpp"
#include "platform/input.hpp"
#include "platform/system_info.hpp"
#include "platform/wall_clock.hpp"

namespace gr {

class Scene;
class SettingsStore;
class ImmediateGui;

struct EngineOptions {
  bool headless = true;
  /// Fixed frame step in headless runs, seconds.
  double fixedStep = 1.0 / 60.0;
  uint64_t seed = 1;
  /// Settings database; empty means SettingsStore::DefaultPath() in a window, and memory only
  /// headless unless GR_SETTINGS is set (tests and benchmarks leave the player's settings alone).
  std::string settingsPath;
  /// --lang override; else the device's language.
  std::optional<SystemLanguage> language;
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineOptions& Options() const { return options_; }
  bool Headless() const { return options_.headless; }

  // --- services
  GameTime& Time() { return time_; }
  const GameTime& Time() const { return time_; }
  /// 1 runs, 0 pauses; a negative or non-finite scale counts as 0.
  void SetTimeScale(float s);
  float TimeScale() const { return time_.timeScale; }
  WallClock& Clock() { return *clock_; }
  void SetClock(std::unique_ptr<WallClock> clock) { clock_ = std::move(clock); }
  InputState& Input() { return input_; }
  SettingsStore& Settings();
  /// Where the settings are kept (":memory:" when nowhere); files of the game's own go beside them.
  std::string SettingsPath() const;
  SystemLanguage Language() const;
  ImmediateGui& Gui();
  void SetGui(ImmediateGui* gui) { gui_ = gui; }
  /// Asks the application to quit at the end of the frame.
  void Quit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  /// Opens an address in the device's browser (nothing for an empty address or headless).
  void OpenUrl(const std::string& url);

  /// Services other layers hang on the engine (the ad stand-ins, the renderer's hooks, ...).
  template <class T>
  void SetService(std::shared_ptr<T> s) {
    services_[std::type_index(typeid(T))] = std::move(s);
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second).get();
  }
  /// Called every frame after the scene's per-frame calls, with the unscaled frame length.
  void AddFrameListener(std::function<void(Engine&, double)> fn) { frameListeners_.push_back(std::move(fn)); }

  // --- scenes
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  std::vector<std::string> SceneNames() const;
  /// Loads the scene at the end of the current frame (at once when no frame runs). The old scene's
  /// objects all end (OnDestroy) before the new scene is built; static state is untouched.
  /// An unknown name writes a clear error line, returns false, and the current scene stays.
  /// Asked for by a scene builder, the load waits for the end of the next frame; asked for by an
  /// ending scene (its OnDestroy calls), it is dropped.
  bool LoadScene(const std::string& name);
  Scene* CurrentScene() const { return scene_.get(); }
  /// Loads a scene right now (start-up and tests). Called during a frame it waits for the frame's
  /// end like LoadScene, as the running scene cannot go while its components are being called.
  bool LoadSceneNow(const std::string& name);
  /// The scene that will be loaded at the end of the frame, if one was asked for.
  const std::optional<std::string>& PendingScene() const { return pendingScene_; }

  // --- the frame loop
  /// One frame of `unscaledSeconds`, counted as kLongestFrameSeconds at most; game time and the
  /// wall clock both advance by it (the time rule and the order of a frame are in engine.cpp).
  void Frame(double unscaledSeconds);
  /// Headless: `frames` frames of the fixed step.
  void RunFrames(int64_t frames);
  /// Headless: frames until `done` holds or `maxFrames` ran; true when `done` held.
  bool RunUntil(const std::function<bool()>& done, int64_t maxFrames);
  /// Called between the per-frame calls and the end of the frame in the window: lets the renderer
  /// run GUI passes of its own; headless the engine runs one GUI pass per frame itself.
  void SetGuiPassRunner(std::function<void(Scene&)> runner) { guiRunner_ = std::move(runner); }
  /// A window draws the frames (it runs the GUI passes): work that only shows on screen, such as
  /// turning the wheels, can be left out otherwise.
  bool Drawn() const { return static_cast<bool>(guiRunner_); }

 private:
  // By value: the name may live in pendingScene_, which the switch clears.
  void SwitchScene(std::string name);

  EngineOptions options_;
  GameTime time_;
  std::unique_ptr<WallClock> clock_;
  InputState input_;
  std::unique_ptr<SettingsStore> settings_;
  ImmediateGui* gui_ = nullptr;
  std::unique_ptr<ImmediateGui> nullGui_;
  mutable std::optional<SystemLanguage> language_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingScene_;
  bool inFrame_ = false;
  bool switching_ = false;  // a scene is being ended or built, or the engine is going
  bool quit_ = false;
  std::unordered_map<std::type_index, std::any> services_;
  std::vector<std::function<void(Engine&, double)>> frameListeners_;
  std::function<void(Scene&)> guiRunner_;
};

}  // namespace gr
