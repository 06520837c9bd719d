// Scene: owns the objects of one loaded scene, their component lifecycle, templates,
// delayed removals, routines and per-scene systems (physics).
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/math.hpp"
#include "platform/routine.hpp"
#include "platform/scene_object.hpp"

namespace gr {

class Engine;
struct GameTime;

/// A template builds an object tree. Copying it yields the new root, or nothing.
class Template {
 public:
  /// Builds the tree in `scene` and returns its root; nullptr means the copy failed.
  using Builder = std::function<SceneObject*(Scene& scene)>;
  Template() = default;
  Template(std::string name, Builder builder);
  bool Valid() const { return static_cast<bool>(data_); }
  const std::string& Name() const;

 private:
  friend class Scene;
  struct Data {
    std::string name;
    Builder builder;
  };
  std::shared_ptr<const Data> data_;
};

/// A per-scene service stepped by the frame loop after the per-frame calls (physics is one).
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Called once per frame after Update and before LateUpdate.
  virtual void Step(Scene& scene, const GameTime& time) = 0;
};

/// A scene's list of the components of one listed kind (Component::ListedKind), read as `T`.
/// Removed components stay on it, no longer Alive(), until the end of the frame.
template <class T>
class ComponentList {
 public:
  explicit ComponentList(const std::vector<Component*>* items) : items_(items) {}
  size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  T* operator[](size_t i) const { return static_cast<T*>((*items_)[i]); }

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;
    iterator() = default;
    explicit iterator(Component* const* p) : p_(p) {}
    T* operator*() const { return static_cast<T*>(*p_); }
    iterator& operator++() {
      ++p_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++p_;
      return old;
    }
    bool operator==(const iterator& o) const { return p_ == o.p_; }
    bool operator!=(const iterator& o) const { return p_ != o.p_; }

   private:
    Component* const* p_ = nullptr;
  };
  iterator begin() const { return iterator(items_ ? items_->data() : nullptr); }
  iterator end() const { return iterator(items_ ? items_->data() + items_->size() : nullptr); }

 private:
  const std::vector<Component*>* items_;
};

/// Look, light and fog of a scene, read by the renderer.
struct SceneEnvironment {
  Color skyTop{0.35f, 0.55f, 0.85f, 1.0f};
  Color skyHorizon{0.75f, 0.85f, 0.95f, 1.0f};
  Color groundColor{0.35f, 0.5f, 0.3f, 1.0f};
  Vec3 sunDirection{-0.4f, -0.8f, -0.3f};  // direction the light travels
  Color sunColor{1.0f, 0.96f, 0.88f, 1.0f};
  Color ambient{0.35f, 0.38f, 0.42f, 1.0f};
  Color fogColor{0.75f, 0.85f, 0.95f, 1.0f};
  float fogDensity = 0.0025f;  // exponential fog per world unit
  /// False for a closed room: none of the sky could show, and software GL would still test every
  /// pixel above the horizon against it.
  bool drawSky = true;
};

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& GetEngine() const { return *engine_; }
  const std::string& Name() const { return name_; }
  SceneEnvironment& Environment() { return environment_; }

  /// A new empty object, a root or the last child of `parent`. Its components start at the next update pass.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Copies a template at a world position and rotation; nullptr when the copy yields nothing.
  SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation);
  /// Test hook: when set and it returns true for a template, the copy yields nothing.
  void SetCopyFailure(std::function<bool(const Template&)> fails) { copyFails_ = std::move(fails); }

  /// First object with this name, depth first over the roots in order. Inactive objects
  /// (themselves or through an ancestor) and removed ones do not match.
  SceneObject* Find(std::string_view name) const;
  /// Root objects in creation order.
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  /// Every live object, in creation order.
  std::vector<SceneObject*> AllObjects() const;
  size_t ObjectCount() const { return objects_.size(); }

  /// The components of a listed kind (MeshRenderer, Camera, WorldTextLabel, Canvas, DrawGroup,
  /// BlobShadow), in the order they were added.
  template <class T>
  ComponentList<T> Listed() const {
    auto it = lists_.find(std::type_index(typeid(T)));
    return ComponentList<T>(it == lists_.end() ? nullptr : &it->second);
  }
  /// Changes whenever a listed component is added or a removed one leaves its list.
  uint64_t ListRevision() const { return listRevision_; }
  /// Unique among the scenes made in this process (an address may be reused by the next scene).
  uint64_t Serial() const { return serial_; }

  /// The system of that kind, created on first use.
  template <class T>
  T& System() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it == systems_.end()) {
      auto sys = std::make_unique<T>(*this);
      T& ref = *sys;
      systemOrder_.push_back(sys.get());
      systems_.emplace(std::type_index(typeid(T)), std::move(sys));
      return ref;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // --- frame loop steps, called by the engine in this order
  void StartPending();
  void UpdateAll();
  void TickRoutines();
  void StepSystems();
  void LateUpdateAll();
  void GuiPass();
  /// Delayed removals that are due, removed components, freed objects.
  void Cleanup();
  /// Ends every object (OnDestroy) before the scene goes.
  void EndAll();

  // --- used by SceneObject and Component
  void RegisterComponent(Component* c);
  void ScheduleDestroy(SceneObject* o, double delaySeconds);
  void StartRoutine(Component* owner, Routine r);
  void NotifyRemoved();

 private:
  struct PendingDestroy {
    Ref<SceneObject> object;
    double atTime;
  };
  struct RunningRoutine {
    Ref<Component> owner;
    std::unique_ptr<Routine> routine;
    int64_t startedFrame;
  };

  template <class Call>
  static void Pass(std::vector<Component*>& list, bool Component::*idle, const char* what, Call call);

  Engine* engine_;
  std::string name_;
  SceneEnvironment environment_;
  std::vector<std::shared_ptr<SceneObject>> objects_;  // ownership, creation order
  std::vector<SceneObject*> roots_;
  std::vector<Component*> pendingStart_;  // added, not yet started
  std::vector<Component*> running_;       // started, in start order
  // The started ones that have work in each pass, in start order.
  std::vector<Component*> updating_, lateUpdating_, drawingGui_;
  std::vector<PendingDestroy> delayed_;
  std::vector<RunningRoutine> routines_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> systemOrder_;
  std::function<bool(const Template&)> copyFails_;
  std::unordered_map<std::type_index, std::vector<Component*>> lists_;
  uint64_t listRevision_ = 1;
  uint64_t serial_;
  bool anyRemoved_ = false;
  bool ending_ = false;

  friend class SceneObject;
};

}  // namespace gr
