#include "engine/routine.h"

#include "engine/engine.h"

namespace cadence {

WaitAwaiter wait_seconds(double seconds) {
  return {Wait{WaitKind::Scaled, engine().time().time() + seconds, 0, {}}};
}
WaitAwaiter wait_real_seconds(double seconds) {
  return {Wait{WaitKind::Real, engine().time().unscaled_time() + seconds, 0, {}}};
}
WaitAwaiter next_frame() { return {Wait{WaitKind::NextFrame, 0, 0, {}}}; }
WaitAwaiter end_of_frame() { return {Wait{WaitKind::EndOfFrame, 0, 0, {}}}; }
WaitAwaiter next_physics_step() { return {Wait{WaitKind::PhysicsStep, 0, 0, {}}}; }
WaitAwaiter wait_until(std::function<bool()> condition) {
  return {Wait{WaitKind::Condition, 0, 0, std::move(condition)}};
}
WaitAwaiter wait_while(std::function<bool()> condition) {
  return wait_until([c = std::move(condition)] { return !c(); });
}

bool RoutineId::await_ready() const { return !engine().scheduler().is_running(*this); }
void RoutineId::await_suspend(Routine::Handle h) const {
  h.promise().wait = Wait{WaitKind::Routine, 0, value, {}};
}

}  // namespace cadence
