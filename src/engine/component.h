// The base of every behaviour: the callbacks the frame loop makes, its routines and its delayed calls.
// A component lives on one game object, which owns it.
#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace cadence {

class GameObject;
class Transform;
struct TypeInfo;
struct Arg;
class Collider;
class Collider2D;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // The object this component sits on.
  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  // The registered type of this component (name, fields, operations).
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  // Enabling on an active object calls on_enable (and awake first, if it never ran); disabling calls on_disable.
  void set_enabled(bool on);
  // Enabled, on an object active in the hierarchy, and not being destroyed.
  bool is_active_and_enabled() const;

  // --- Callbacks, in the order the frame loop makes them (see engine.h). Override what you need; they must be public.
  // Once, when the object is first active (even if this component is disabled).
  virtual void awake() {}
  // Each time the component becomes enabled on an active object.
  virtual void on_enable() {}
  // Once, before the first fixed_update/update of this component.
  virtual void start() {}
  // Each physics step.
  virtual void fixed_update() {}
  // Each frame.
  virtual void update() {}
  // Each frame, after animation.
  virtual void late_update() {}
  // Each time the component stops being enabled and active.
  virtual void on_disable() {}
  // Once, when the component or its object is destroyed (only if awake ran).
  virtual void on_destroy() {}
  // Contacts of the colliders on this object, delivered after the physics step that found them (physics.h).
  virtual void on_trigger_enter(Collider& other) {}
  virtual void on_trigger_stay(Collider& other) {}
  virtual void on_trigger_exit(Collider& other) {}
  virtual void on_collision_enter(Collision& collision) {}
  virtual void on_collision_exit(Collision& collision) {}
  virtual void on_trigger_enter_2d(Collider2D& other) {}
  virtual void on_trigger_exit_2d(Collider2D& other) {}

  // --- Routines. They stop when stopped here, when the object is deactivated and when it is destroyed.
  // Starts `routine`: it runs to its first wait at once.
  RoutineId start_routine(Routine routine);
  // Starts the routine registered under `name` for this type, with an optional argument. Unknown names log an error.
  RoutineId start_routine(std::string_view name);
  RoutineId start_routine(std::string_view name, const Arg& arg);
  void stop_routine(RoutineId id);
  // Stops the routines started by this name.
  void stop_routine(std::string_view name);
  void stop_all_routines();

  // --- Delayed calls of registered operations by name, on scaled time. They survive disabling and deactivation
  // and end with the component or cancel_invoke.
  void invoke(std::string_view operation, float delay);
  void invoke_repeating(std::string_view operation, float delay, float rate);
  void cancel_invoke();
  void cancel_invoke(std::string_view operation);
  bool is_invoking(std::string_view operation) const;
  bool is_invoking() const;

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scheduler;
  friend class SceneBuilder;

  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t sequence_ = 0;  // creation order, ties in the execution order break by it
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool enable_called_ = false;  // on_enable ran and on_disable has not since
  bool destroying_ = false;
  int routines_ = 0;  // live routines owned, so stopping none is free
};

}  // namespace cadence
