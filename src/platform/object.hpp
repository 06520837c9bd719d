// Base of everything a weak handle can point at, and the handle itself.
#pragma once

#include <memory>

namespace gr {

/// A scene object or a component: owned by its scene, referred to by `Ref`.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  /// False once the thing was removed (or its owner was); the memory may live until the frame ends.
  virtual bool Alive() const { return !removed_; }

 protected:
  friend class Scene;
  friend class SceneObject;
  friend class Component;
  bool removed_ = false;
};

/// A reference that can outlive what it points at: it reads as absent once that is removed
/// or its scene is gone. Never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit on purpose, a handle is made where a pointer is at hand
    if (p) ptr_ = static_cast<const Object*>(p)->weak_from_this();
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  /// The object, or nullptr when absent.
  T* Get() const {
    auto s = ptr_.lock();
    if (!s || !s->Alive()) return nullptr;
    return static_cast<T*>(const_cast<Object*>(s.get()));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  void Reset() { ptr_.reset(); }

 private:
  std::weak_ptr<const Object> ptr_;
};

}  // namespace gr
