/*
 * Ties a component to the engine services that run it. Switching it on or off ends in the engine's
 * enable and disable steps, while routines and delayed calls go to the scheduler with this
 * component as their owner. Calls by name first look the name up in the component's registered
 * type, and an unknown name is logged and starts nothing. Those lookups read the type and owner
 * unchecked, so a component must be attached to an object before they are used.
 */
#include "engine/component.h"

#include "engine/engine.h"

namespace cadence {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroying_ && owner_ && owner_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
  // Setting the same value again must not repeat on_enable or on_disable.
  if (on == enabled_) return;
  enabled_ = on;
  // The new flag is kept even when no callback can run now; Engine::activate_trees reads it when
  // the object becomes active.
  if (!owner_ || !owner_->active_in_hierarchy() || destroying_) return;
  if (on)
    engine().on_component_enabled(*this);
  else
    engine().on_component_disabled(*this);
}

RoutineId Component::start_routine(Routine routine) {
  if (!owner_ || !owner_->active_in_hierarchy()) {
    // As in every engine of this kind: an inactive object cannot run routines.
    engine().log().warning("cannot start a routine on inactive object '" + (owner_ ? owner_->path() : "?") + "'",
                           owner_ ? owner_->path() : "");
    return {};
  }
  return engine().scheduler().start(*this, std::move(routine), nullptr);
}

RoutineId Component::start_routine(std::string_view name) { return start_routine(name, Arg{}); }

RoutineId Component::start_routine(std::string_view name, const Arg& arg) {
  const RoutineInfo* info = type_->routine(name);
  if (!info) {
    engine().log().error("no routine '" + std::string(name) + "' on " + type_->name, owner_->path());
    return {};
  }
  if (!owner_->active_in_hierarchy()) {
    engine().log().warning("cannot start routine '" + info->name + "' on inactive object", owner_->path());
    return {};
  }
  return engine().scheduler().start(*this, info->make(*this, arg), &info->name);
}

void Component::stop_routine(RoutineId id) { engine().scheduler().stop(id); }

void Component::stop_routine(std::string_view name) {
  // The scheduler takes a pointer to a std::string, so the view is copied into a local that lives
  // through the call.
  std::string n(name);
  engine().scheduler().stop_all(*this, &n);
}

void Component::stop_all_routines() { engine().scheduler().stop_all(*this); }

// A single call takes the repeating path with a rate of -1: invoke("fire", 2) becomes
// invoke_repeating("fire", 2, -1).
void Component::invoke(std::string_view operation, float delay) { invoke_repeating(operation, delay, -1.f); }

void Component::invoke_repeating(std::string_view operation, float delay, float rate) {
  const OperationInfo* op = type_->operation(operation);
  if (!op) {
    engine().log().error("no operation '" + std::string(operation) + "' on " + type_->name, owner_->path());
    return;
  }
  // Unlike start_routine, there is no activity check here, so a call can be scheduled from an
  // inactive object.
  engine().scheduler().invoke(*this, *op, delay, rate);
}

void Component::cancel_invoke() { engine().scheduler().cancel_invokes(*this); }

void Component::cancel_invoke(std::string_view operation) {
  std::string n(operation);
  engine().scheduler().cancel_invokes(*this, &n);
}

bool Component::is_invoking(std::string_view operation) const {
  std::string n(operation);
  return engine().scheduler().is_invoking(*this, &n);
}

bool Component::is_invoking() const { return engine().scheduler().is_invoking(*this); }

}  // namespace cadence
