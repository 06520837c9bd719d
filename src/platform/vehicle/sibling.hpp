// Sibling: a component of the same object, looked up once and then held by a handle (the kit's
// components run every frame for every car: a search by kind each time adds up).
#pragma once

#include "platform/object.hpp"
#include "platform/scene_object.hpp"

namespace gr {

/// The `T` on `owner`: the one `cache` holds while it lives, else a fresh lookup (kept in `cache`).
template <class T>
T* Sibling(Ref<T>& cache, const SceneObject& owner) {
  if (T* t = cache.Get()) return t;
  T* t = owner.GetComponent<T>();
  cache = t;
  return t;
}

}  // namespace gr
