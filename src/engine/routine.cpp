/*
 * Supplies the memory for coroutine frames and the waits that routines suspend on. Frames are
 * recycled through per-thread lists, one for each size class. The wait functions do no waiting
 * themselves: they fill in a Wait, which `co_await` stores in the routine's promise.
 */
#include "engine/routine.h"

#include <vector>

#include "engine/engine.h"

namespace cadence {

namespace {

// Free frames by size class (64-byte steps up to 2 KiB); larger frames go straight to the heap. Each thread keeps
// its own lists, though routines only run on the main thread.
constexpr std::size_t frame_step = 64, pooled_classes = 32;

struct FramePool {
  std::vector<void*> free[pooled_classes];
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};

FramePool& frame_pool() {
  thread_local FramePool pool;
  return pool;
}

// Rounds up to whole steps: 64 bytes give class 1, 65 give class 2.
std::size_t size_class(std::size_t size) { return (size + frame_step - 1) / frame_step; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = size_class(size);
  // The largest pooled class is 31, which holds frames of up to 31 * 64 = 1984 bytes.
  if (c >= pooled_classes) return ::operator new(size);
  auto& list = frame_pool().free[c];
  // Allocates the full class size, so the block fits later frames of its class: a 100-byte frame
  // gets 128.
  if (list.empty()) return ::operator new(c * frame_step);
  void* p = list.back();
  list.pop_back();
  return p;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  std::size_t c = size_class(size);
  if (c >= pooled_classes) return ::operator delete(frame);
  auto& list = frame_pool().free[c];
  // Growing the list can throw, which must not leave a noexcept function.
  try {
    list.push_back(frame);
  } catch (...) {
    ::operator delete(frame);
  }
}

WaitAwaiter wait_seconds(double seconds) {
  // The deadline is fixed when this is called, not when the result is awaited.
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

// A routine that is no longer running counts as ready, so the awaiting one goes on without
// suspending.
bool RoutineId::await_ready() const { return !engine().scheduler().is_running(*this); }
void RoutineId::await_suspend(Routine::Handle h) const {
  h.promise().wait = Wait{WaitKind::Routine, 0, value, {}};
}

}  // namespace cadence
