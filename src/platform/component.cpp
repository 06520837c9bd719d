/*
 * Reaches the scene, engine and per-frame services through the owner, so these shortcuts need a
 * component that is already on an object.
 */
#include "platform/component.hpp"

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {

Scene& Component::GetScene() const { return owner_->GetScene(); }
Engine& Component::GetEngine() const { return owner_->GetScene().GetEngine(); }
const GameTime& Component::Time() const { return GetEngine().Time(); }
const WallClock& Component::Clock() const { return GetEngine().Clock(); }
InputState& Component::Input() const { return GetEngine().Input(); }

// Testing the owner before reading its flag lets a component without an object report false.
bool Component::Alive() const { return !removed_ && owner_ && !owner_->removed_; }

void Component::StartRoutine(Routine routine) { GetScene().StartRoutine(this, std::move(routine)); }

}  // namespace gr
