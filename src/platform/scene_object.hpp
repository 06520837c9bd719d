// SceneObject: a named object of a scene with a transform, children in order and components.
//
// Sections: naming and activity; transform; hierarchy; components; messages; removal.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class Scene;

class SceneObject final : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Scene& GetScene() const { return *scene_; }

  // --- naming and activity
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// The object's own active flag.
  bool ActiveSelf() const { return active_; }
  /// Active itself and every ancestor active: only then do its components run and does it draw.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- transform (world unless named Local; rotations are quaternions)
  Vec3 Position() const;
  void SetPosition(const Vec3& world);
  Quat Rotation() const;
  void SetRotation(const Quat& world);
  void SetPositionAndRotation(const Vec3& world, const Quat& rotation);
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { localRotation_ = q; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }
  /// World axes of the object: forward is local +Z, up +Y, right +X.
  Vec3 Forward() const;
  Vec3 Up() const;
  Vec3 Right() const;
  /// Local-to-world matrix (translation, rotation, scale of the whole chain).
  Mat4 WorldMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  // --- hierarchy
  SceneObject* Parent() const { return parent_; }
  /// Re-parents as the last child of `parent`; with keepWorld the world position and rotation stay
  /// as they were. nullptr makes it a root. Itself, a descendant, a removed object or another
  /// scene's object as the parent changes nothing.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  const std::vector<SceneObject*>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  /// First direct child with that name, or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  /// First object with that name anywhere below, depth first, or nullptr.
  SceneObject* FindDescendant(std::string_view name) const;
  bool IsDescendantOf(const SceneObject* ancestor) const;

  // --- components, looked up by kind (the first one that is not removed)
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// This object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* ch : children_) ch->GetComponentsInChildren<T>(out);
  }
  /// Removes the first component of that kind; it gets no further calls. False if there was none.
  template <class T>
  bool RemoveComponent() {
    if (auto* t = GetComponent<T>()) {
      RemoveComponent(t);
      return true;
    }
    return false;
  }
  void RemoveComponent(Component* component);
  const std::vector<std::shared_ptr<Component>>& AllComponents() const { return components_; }

  // --- messages with one value
  /// To every component of this object; returns how many received it.
  int SendMessage(std::string_view name, const std::any& value = {});
  /// To every component of this object and of everything below it.
  int BroadcastMessage(std::string_view name, const std::any& value = {});

  // --- removal
  /// Removes this object and its subtree now (handles read absent at once; memory goes at frame end),
  /// or after `delaySeconds` of game time.
  void Destroy(double delaySeconds = 0.0);

 private:
  friend class Scene;
  void Attach(std::shared_ptr<Component> c);
  void RemoveSubtree();
  void RefreshActivity();

  Scene* scene_;
  std::string name_;
  bool active_ = true;
  // ActiveInHierarchy is asked for every component on every pass: kept up to date by whatever
  // changes it (the object's or an ancestor's flag, its parent, its removal).
  bool activeInHierarchy_ = true;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

/// The `T` on `object`, for a lookup made every frame: the one `cache` holds while it lives on
/// that object, else a fresh lookup (kept in `cache`); nullptr without an object or a `T`.
template <class T>
T* CachedComponent(Ref<T>& cache, SceneObject* object) {
  if (!object) return nullptr;
  if (T* t = cache.Get(); t && &t->Owner() == object) return t;
  T* t = object->GetComponent<T>();
  cache = t;
  return t;
}

}  // namespace gr
