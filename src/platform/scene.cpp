#include "platform/scene.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine.hpp"
#include "platform/game_time.hpp"
#include "platform/log.hpp"

namespace gr {

Template::Template(std::string name, Builder builder)
    : data_(std::make_shared<const Data>(Data{std::move(name), std::move(builder)})) {}

const std::string& Template::Name() const {
  static const std::string empty;
  return data_ ? data_->name : empty;
}

namespace {
uint64_t nextSceneSerial = 1;
uint64_t nextComponentSerial = 1;

// A component that throws is switched off with one log line: the frame loop and the rest of the
// scene go on, as players expect of a game rather than a crash.
template <class Fn>
void Guarded(Component* c, const char* what, Fn&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    c->SetEnabled(false);
    Log::Warn(std::string(what) + " of a component on \"" + c->Owner().Name() +
              "\" failed and it was switched off: " + e.what());
  }
}
}  // namespace

Scene::Scene(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), serial_(nextSceneSerial++) {}

Scene::~Scene() {
  EndAll();
  // Systems go first (physics bodies refer to objects' components), then the objects.
  systemOrder_.clear();
  systems_.clear();
  routines_.clear();
  objects_.clear();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  auto obj = std::make_shared<SceneObject>(*this, std::move(name));
  SceneObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent && parent->scene_ == this) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
  } else {
    roots_.push_back(raw);
  }
  // Under a removed object, or while the scene ends, the object is born removed: it would
  // otherwise outlive its parent or never get its OnDestroy.
  if ((raw->parent_ && raw->parent_->removed_) || ending_) {
    raw->removed_ = true;
    anyRemoved_ = true;
  }
  raw->activeInHierarchy_ = !raw->removed_ && (!raw->parent_ || raw->parent_->activeInHierarchy_);
  return raw;
}

SceneObject* Scene::Instantiate(const Template& t, const Vec3& position, const Quat& rotation) {
  if (!t.data_ || !t.data_->builder) return nullptr;
  if (copyFails_ && copyFails_(t)) return nullptr;
  SceneObject* root = t.data_->builder(*this);
  if (!root) return nullptr;
  root->SetPosition(position);
  root->SetRotation(rotation);
  return root;
}

static SceneObject* FindIn(SceneObject* o, std::string_view name) {
  if (!o->Alive() || !o->ActiveSelf()) return nullptr;
  if (o->Name() == name) return o;
  for (auto* c : o->Children())
    if (auto* f = FindIn(c, name)) return f;
  return nullptr;
}

SceneObject* Scene::Find(std::string_view name) const {
  for (auto* r : roots_)
    if (auto* f = FindIn(r, name)) return f;
  return nullptr;
}

std::vector<SceneObject*> Scene::AllObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (!o->removed_) out.push_back(o.get());
  return out;
}

void Scene::RegisterComponent(Component* c) {
  c->serial_ = nextComponentSerial++;
  pendingStart_.push_back(c);
  if (const std::type_info* kind = c->ListedKind()) {
    lists_[std::type_index(*kind)].push_back(c);
    ++listRevision_;
  }
}

void Scene::NotifyRemoved() { anyRemoved_ = true; }

void Scene::ScheduleDestroy(SceneObject* o, double delaySeconds) {
  delayed_.push_back({Ref<SceneObject>(o), engine_->Time().time + delaySeconds});
}

void Scene::StartRoutine(Component* owner, Routine r) {
  auto holder = std::make_unique<Routine>(std::move(r));
  holder->Begin(engine_->Time());
  if (!holder->Done())
    routines_.push_back({Ref<Component>(owner), std::move(holder), engine_->Time().frameCount});
}

void Scene::StartPending() {
  // Only what was pending when the pass began: components added during Start wait a frame. The
  // ones not ready yet (switched off, on an inactive object) stay at the front, in order; by index,
  // as a Start may add more.
  const size_t n = pendingStart_.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i];
    if (c->removed_ || c->owner_->removed_) continue;
    if (!c->enabled_ || !c->owner_->ActiveInHierarchy()) {
      pendingStart_[kept++] = c;
      continue;
    }
    c->started_ = true;
    running_.push_back(c);
    updating_.push_back(c);
    lateUpdating_.push_back(c);
    drawingGui_.push_back(c);
    Guarded(c, "Start", [c] { c->Start(); });
  }
  pendingStart_.erase(pendingStart_.begin() + static_cast<long>(kept),
                      pendingStart_.begin() + static_cast<long>(n));
}

// One pass over `list` (those added during it wait for the next); the ones that turned out to
// have no work in this pass leave it.
template <class Call>
void Scene::Pass(std::vector<Component*>& list, bool Component::*idle, const char* what, Call call) {
  const size_t n = list.size();
  bool anyIdle = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->removed_ || !c->enabled_ || !c->owner_->ActiveInHierarchy()) continue;
    Guarded(c, what, [&] { call(c); });
    anyIdle = anyIdle || c->*idle;
  }
  if (anyIdle) std::erase_if(list, [idle](Component* c) { return c->*idle; });
}

void Scene::UpdateAll() {
  Pass(updating_, &Component::noUpdate_, "Update", [](Component* c) { c->Update(); });
}

void Scene::TickRoutines() {
  const auto& t = engine_->Time();
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto& r = routines_[i];
    if (r.startedFrame == t.frameCount) continue;
    Component* owner = r.owner.Get();
    if (!owner) continue;
    r.routine->Tick(t, t.time);
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return r.routine->Done() || !r.owner; });
}

void Scene::StepSystems() {
  for (auto* s : systemOrder_) s->Step(*this, engine_->Time());
}

void Scene::LateUpdateAll() {
  Pass(lateUpdating_, &Component::noLateUpdate_, "LateUpdate", [](Component* c) { c->LateUpdate(); });
}

void Scene::GuiPass() {
  Pass(drawingGui_, &Component::noGui_, "OnGui", [](Component* c) { c->OnGui(); });
}

void Scene::Cleanup() {
  double now = engine_->Time().time;
  for (size_t i = 0; i < delayed_.size();) {
    auto& d = delayed_[i];
    SceneObject* o = d.object.Get();
    if (!o) {
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      continue;
    }
    if (now + 1e-9 >= d.atTime) {
      o->Destroy(0.0);
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  if (!anyRemoved_) return;
  anyRemoved_ = false;
  // Nothing live may keep a parent that is about to be freed.
  for (auto& o : objects_)
    if (!o->removed_ && o->parent_ && o->parent_->removed_) o->RemoveSubtree();
  for (auto* list : {&running_, &updating_, &lateUpdating_, &drawingGui_})
    std::erase_if(*list, [](Component* c) { return c->removed_; });
  std::erase_if(pendingStart_, [](Component* c) { return c->removed_; });
  for (auto& [kind, list] : lists_)
    if (std::erase_if(list, [](Component* c) { return c->removed_; }) > 0) ++listRevision_;
  std::erase_if(routines_, [](const RunningRoutine& r) { return !r.owner; });
  std::erase_if(roots_, [](SceneObject* o) { return o->removed_; });
  for (auto& o : objects_) {
    if (o->removed_) continue;
    std::erase_if(o->children_, [](SceneObject* c) { return c->removed_; });
    std::erase_if(o->components_, [](const std::shared_ptr<Component>& c) { return c->removed_; });
  }
  // Detach removed objects from live parents before they are freed.
  std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& o) { return o->removed_; });
}

void Scene::EndAll() {
  if (ending_) return;
  ending_ = true;
  // An OnDestroy may create objects; they are born removed (see CreateObject), so one pass over
  // a copy of the roots ends everything.
  for (auto* r : std::vector<SceneObject*>(roots_)) r->RemoveSubtree();
  pendingStart_.clear();
  running_.clear();
  updating_.clear();
  lateUpdating_.clear();
  drawingGui_.clear();
  delayed_.clear();
  lists_.clear();
  ++listRevision_;
}

}  // namespace gr
