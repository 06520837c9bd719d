/*
 * Gives each scene object its place in the tree, its transform and its component handling. Only
 * local position, rotation and scale are stored; world values are worked out through the parent
 * chain at each call, so moving a parent needs no update below it. Activity is the opposite: it is
 * cached per object and pushed down when a flag or parent changes. Removal only sets flags and
 * calls OnDestroy here, leaving objects and components linked, which is why the lookups and
 * message calls test removed_.
 */
#include "platform/scene_object.hpp"

#include <algorithm>

#include "platform/scene.hpp"

namespace gr {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  RefreshActivity();
}

// Only a change travels down: below an object whose activity stayed, nothing changed either.
void SceneObject::RefreshActivity() {
  // Switching on a child of an inactive parent gives false again, so the call ends at the next
  // line; switching on the parent later reaches the child through the loop.
  const bool now = active_ && !removed_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (SceneObject* c : children_) c->RefreshActivity();
}

Mat4 SceneObject::WorldMatrix() const {
  // Applied right to left: scale, then rotation, then translation, so an object's own scale never
  // stretches its offset from the parent.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->WorldMatrix() * local : local;
}

Vec3 SceneObject::Position() const {
  // Under an unrotated parent at x = 10 with scale 2, a local x of 1 gives a world x of 12.
  return parent_ ? Vec3(parent_->WorldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void SceneObject::SetPosition(const Vec3& world) {
  localPosition_ = parent_ ? Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(world, 1.0f)) : world;
}

// Built from rotations alone, so scale has no effect on directions, though it does on
// TransformPoint.
Quat SceneObject::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void SceneObject::SetRotation(const Quat& world) {
  localRotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * world) : glm::normalize(world);
}

void SceneObject::SetPositionAndRotation(const Vec3& world, const Quat& rotation) {
  SetPosition(world);
  SetRotation(rotation);
}

Vec3 SceneObject::Forward() const { return Rotation() * kForward; }
Vec3 SceneObject::Up() const { return Rotation() * kWorldUp; }
Vec3 SceneObject::Right() const { return Rotation() * kRight; }

Vec3 SceneObject::TransformPoint(const Vec3& local) const { return Vec3(WorldMatrix() * Vec4(local, 1.0f)); }
Vec3 SceneObject::TransformDirection(const Vec3& local) const { return Rotation() * local; }
Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1.0f));
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  // A cycle would make the recursive world lookups endless.
  if (parent == parent_ || parent == this || (parent && parent->IsDescendantOf(this))) return;
  // A removed parent is freed at frame end and another scene's objects are not ours.
  if (parent && (parent->removed_ || parent->scene_ != scene_)) return;
  // Read before relinking, while the old parent chain still defines them.
  Vec3 pos = Position();
  Quat rot = Rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    auto& roots = scene_->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    scene_->roots_.push_back(this);
  RefreshActivity();
  // Without keepWorld the local values stay and are now read relative to the new parent. World
  // scale is not preserved in either case.
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
  }
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (!c->removed_ && c->name_ == name) return c;
  return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
  for (auto* c : children_) {
    if (c->removed_) continue;
    if (c->name_ == name) return c;
    // A match deep under an earlier child wins over a later direct child.
    if (auto* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
  // Starts at the parent, so an object is not its own descendant.
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::Attach(std::shared_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (removed_) {
    // Added to a removed object: it never runs and goes with the object.
    raw->removed_ = true;
    return;
  }
  scene_->RegisterComponent(raw);
}

void SceneObject::RemoveComponent(Component* component) {
  if (!component || component->owner_ != this || component->removed_) return;
  // Set before OnDestroy, so a nested removal of the same component returns early.
  component->removed_ = true;
  component->OnDestroy();
  scene_->NotifyRemoved();
}

int SceneObject::SendMessage(std::string_view name, const std::any& value) {
  int n = 0;
  // By index: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->removed_ && c->OnMessage(name, value)) ++n;
  }
  return n;
}

int SceneObject::BroadcastMessage(std::string_view name, const std::any& value) {
  int n = SendMessage(name, value);
  for (size_t i = 0; i < children_.size(); ++i) n += children_[i]->BroadcastMessage(name, value);
  return n;
}

void SceneObject::Destroy(double delaySeconds) {
  if (removed_) return;
  // Zero or a negative delay removes at once.
  if (delaySeconds > 0.0) {
    scene_->ScheduleDestroy(this, delaySeconds);
    return;
  }
  RemoveSubtree();
  scene_->NotifyRemoved();
}

void SceneObject::RemoveSubtree() {
  if (removed_) return;
  // Set first, so a Destroy call from an OnDestroy below does nothing; parents' components end
  // before their children's.
  removed_ = true;
  activeInHierarchy_ = false;
  for (auto& c : components_)
    if (!c->removed_) {
      c->removed_ = true;
      c->OnDestroy();
    }
  for (auto* ch : children_) ch->RemoveSubtree();
}

}  // namespace gr
