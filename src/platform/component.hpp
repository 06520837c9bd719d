// The base of all behaviour: a component lives on a scene object and is called by the frame loop.
#pragma once

#include <any>
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace gr {

class SceneObject;
class Scene;
class Engine;
struct GameTime;
class WallClock;
class InputState;

class Component : public Object {
 public:
  ~Component() override = default;

  SceneObject& Owner() const { return *owner_; }
  /// Shorthand used throughout the game code, as the owning object is needed everywhere.
  SceneObject& gameObject() const { return *owner_; }
  Scene& GetScene() const;
  Engine& GetEngine() const;
  const GameTime& Time() const;
  const WallClock& Clock() const;
  InputState& Input() const;

  /// Switched-off components get no per-frame or GUI calls; a component that has not started
  /// yet starts when it is first switched on.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Started() const { return started_; }
  bool Alive() const override;

  /// Called once, before the first per-frame call (at the first update pass after the component
  /// was added while its object is active and it is enabled).
  virtual void Start() {}
  // A component that does not override one of these three is left out of that pass after the
  // first call: the scene calls only what has work to do (the base versions tell it so).
  /// Called once per frame, before physics.
  virtual void Update() { noUpdate_ = true; }
  /// Called once per frame, after physics (cameras follow here).
  virtual void LateUpdate() { noLateUpdate_ = true; }
  /// Called on every immediate-mode GUI pass.
  virtual void OnGui() { noGui_ = true; }
  /// Called when the component or its object is removed, or its scene ends.
  virtual void OnDestroy() {}
  /// A named message with one value. Return true when the name is one this component receives.
  virtual bool OnMessage(std::string_view name, const std::any& value) {
    (void)name;
    (void)value;
    return false;
  }

  /// Starts a routine owned by this component; it runs to its first wait at once and ends
  /// with the component.
  void StartRoutine(Routine routine);

  /// Unique in the process once the component is added to an object (0 before): tells a new
  /// component from a removed one that had the same address.
  uint64_t Serial() const { return serial_; }

 protected:
  /// The kind under which the scene lists this component when it is added (`Scene::Listed`), or
  /// nullptr. The renderer and the screen UI find what they draw on these lists instead of
  /// walking the tree and asking every component what it is.
  virtual const std::type_info* ListedKind() const { return nullptr; }

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* owner_ = nullptr;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool started_ = false;
  bool noUpdate_ = false, noLateUpdate_ = false, noGui_ = false;
};

}  // namespace gr
