#include "engine/scheduler.h"

#include <algorithm>

#include "engine/engine.h"

namespace cadence {

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& e : routines_)
    if (!e.stopped && !e.running) e.handle.destroy();
  routines_.clear();
  invocations_.clear();
  stopped_ = 0;
}

RoutineId Scheduler::start(Component& owner, Routine routine, const std::string* name) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  uint64_t id = next_id_++;
  routines_.push_back({h, owner.handle(), id, name, 0, 0});
  ++owner.routines_;
  resume(routines_.size() - 1);
  return RoutineId{id};
}

void Scheduler::note_suspended(Entry& e) {
  e.frame = engine_.time().frame_count();
  e.pass = pass_;
  e.target_done = false;
  Wait& w = e.handle.promise().wait;
  if (w.kind == WaitKind::Routine && !is_running(RoutineId{w.routine})) e.target_done = true;
}

void Scheduler::finish(Entry& e) {
  if (e.stopped) return;
  e.stopped = true;
  ++stopped_;
  if (Object* o = object_table::find(e.owner)) --static_cast<Component*>(o)->routines_;
  uint64_t id = e.id;
  if (!e.running) e.handle.destroy();
  // Whoever waits on this routine may go on at its next resume point.
  for (auto& other : routines_)
    if (!other.stopped && other.handle.promise().wait.kind == WaitKind::Routine &&
        other.handle.promise().wait.routine == id)
      other.target_done = true;
}

void Scheduler::resume(size_t i) {
  {
    Entry& e = routines_[i];
    if (e.stopped) return;
    e.running = true;
  }
  ++depth_;
  routines_[i].handle.resume();  // may start other routines, so `routines_` can grow under us
  --depth_;
  Entry& e = routines_[i];
  e.running = false;
  if (e.stopped) {  // stopped from inside itself: it has suspended now, so it can go
    e.handle.destroy();
    return;
  }
  if (e.handle.done()) {
    if (auto err = e.handle.promise().error) {
      Object* owner = object_table::find(e.owner);
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        if (owner) engine_.report(ex, *static_cast<Component*>(owner), "a routine");
      } catch (...) {
        engine_.log().error("a routine ended with an unknown exception");
      }
    }
    const uint64_t id = e.id;
    finish(e);
    // Whoever waits on this routine goes on at once, in the same pass, as if the wait had just returned; the
    // waiter usually sits earlier in the list (it started this one), so the pass would not reach it again.
    for (size_t j = 0; j < routines_.size(); ++j) {
      Entry& w = routines_[j];
      if (w.stopped || w.running || !w.target_done) continue;
      const Wait& wait = w.handle.promise().wait;
      if (wait.kind != WaitKind::Routine || wait.routine != id) continue;
      if (object_table::find(w.owner))
        resume(j);
      else
        finish(w);
    }
    return;
  }
  note_suspended(e);
}

bool Scheduler::is_running(RoutineId id) const {
  for (const auto& e : routines_)
    if (e.id == id.value) return !e.stopped;
  return false;
}

void Scheduler::stop(RoutineId id) {
  for (auto& e : routines_)
    if (e.id == id.value) {
      finish(e);
      return;
    }
}

void Scheduler::stop_all(const Component& owner, const std::string* name) {
  if (owner.routines_ == 0) return;
  Handle h = owner.handle();
  for (auto& e : routines_)
    if (!e.stopped && e.owner == h && (!name || (e.name && *e.name == *name))) finish(e);
}

bool Scheduler::due(Entry& e, int64_t frame, double scaled, double real) {
  const Wait& w = e.handle.promise().wait;
  // Nothing that waits for a later frame resumes in the frame in which it began waiting.
  if (e.frame >= frame) return false;
  switch (w.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Scaled: return scaled >= w.until;
    case WaitKind::Real: return real >= w.until;
    case WaitKind::Condition: {
      if (!w.condition) return true;
      // The condition is the routine's own code: if it throws, the routine fails as if its body had. It may also
      // start routines, which moves the entries, so the failed one is stopped by its id.
      const Handle owner = e.owner;
      const uint64_t id = e.id;
      try {
        return w.condition();
      } catch (const std::exception& ex) {
        if (Object* o = object_table::find(owner)) engine_.report(ex, *static_cast<Component*>(o), "a routine");
        stop(RoutineId{id});
        return false;
      }
    }
    case WaitKind::Routine: return e.target_done;
    default: return false;
  }
}

template <class Ready>
void Scheduler::run_pass(Ready&& ready) {
  uint64_t pass = ++pass_;
  size_t n = routines_.size();  // routines started during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Entry& e = routines_[i];
    if (e.stopped || e.pass >= pass || !ready(e)) continue;
    // Owners stop their routines as they go; this only catches one that vanished some other way.
    if (!object_table::find(e.owner)) {
      finish(e);
      continue;
    }
    resume(i);
  }
  compact();
}

void Scheduler::after_physics_step() {
  run_pass([](const Entry& e) { return e.handle.promise().wait.kind == WaitKind::PhysicsStep; });
}

void Scheduler::end_of_frame() {
  run_pass([](const Entry& e) { return e.handle.promise().wait.kind == WaitKind::EndOfFrame; });
}

void Scheduler::after_update() {
  const int64_t frame = engine_.time().frame_count();
  const double scaled = engine_.time().time(), real = engine_.time().unscaled_time();

  // Delayed calls first. Calls added while calling wait for the next frame.
  size_t n = invocations_.size();
  for (size_t i = 0; i < n; ++i) {
    Invocation& inv = invocations_[i];
    if (inv.cancelled || inv.frame >= frame || scaled < inv.due) continue;
    Object* owner = object_table::find(inv.owner);
    if (!owner) {
      inv.cancelled = true;
      continue;
    }
    const OperationInfo* op = inv.op;
    if (inv.repeat < 0)
      inv.cancelled = true;
    else
      inv.due += std::max(inv.repeat, 1e-4f);
    auto* c = static_cast<Component*>(owner);
    // The call may add delayed calls, which moves the list: `inv` is not to be touched after it.
    const Handle owner_handle = inv.owner;
    try {
      op->call(*c, Arg{});
    } catch (const std::exception& ex) {
      if (object_table::find(owner_handle)) engine_.report(ex, *c, op->name);
    }
  }
  std::erase_if(invocations_, [](const Invocation& i) { return i.cancelled; });

  run_pass([&](Entry& e) { return due(e, frame, scaled, real); });
}

void Scheduler::compact() {
  if (depth_ > 0 || stopped_ == 0) return;
  std::erase_if(routines_, [](const Entry& e) { return e.stopped; });
  stopped_ = 0;
}

void Scheduler::invoke(Component& owner, const OperationInfo& op, float delay, float repeat) {
  invocations_.push_back(
      {owner.handle(), &op, engine_.time().time() + std::max(0.f, delay), repeat, engine_.time().frame_count()});
}

void Scheduler::cancel_invokes(const Component& owner, const std::string* name) {
  for (auto& inv : invocations_)
    if (inv.owner == owner.handle() && (!name || inv.op->name == *name)) inv.cancelled = true;
}

bool Scheduler::is_invoking(const Component& owner, const std::string* name) const {
  for (const auto& inv : invocations_)
    if (!inv.cancelled && inv.owner == owner.handle() && (!name || inv.op->name == *name)) return true;
  return false;
}

}  // namespace cadence
