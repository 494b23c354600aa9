// Resumable routines: C++20 coroutines owned by a component and resumed by the frame loop.
// A routine runs to its first wait when started; `co_await` one of the waits below to give the frame back.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace cadence {

// What a suspended routine is waiting for.
enum class WaitKind : uint8_t {
  NextFrame,    // resumed after Update of the next frame
  EndOfFrame,   // resumed at the end of this frame (or the next, if asked for at the end of a frame)
  PhysicsStep,  // resumed after the next physics step
  Scaled,       // resumed once scaled time reaches `until`
  Real,         // resumed once real time reaches `until`
  Condition,    // resumed once `condition()` is true (checked once per frame, after Update)
  Routine,      // resumed once another routine has finished
};

struct Wait {
  WaitKind kind = WaitKind::NextFrame;
  double until = 0;
  uint64_t routine = 0;
  std::function<bool()> condition;
};

// The return type of a routine. Move-only; hand it to Component::start_routine to run it.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Routine frames come from a recycling pool: games start routines all the time (a judgement, a pulse,
    // a cue sound), and steady play should not go to the heap for each.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// An awaitable that records its wait in the routine's promise.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Identifies a started routine. `co_await`ing it waits until that routine has finished.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
  bool await_ready() const;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

// Waits `seconds` of scaled time (stands still while the time scale is 0).
WaitAwaiter wait_seconds(double seconds);
// Waits `seconds` of real time (goes on during a pause).
WaitAwaiter wait_real_seconds(double seconds);
// Waits for the next frame.
WaitAwaiter next_frame();
// Waits for the end of the current frame, after everything else in it has run.
WaitAwaiter end_of_frame();
// Waits for the next physics step.
WaitAwaiter next_physics_step();
// Waits until `condition` holds (checked once per frame).
// g++ 12 destroys the temporaries of a co_await expression twice, so a condition that captures anything with a
// destructor (a shared_ptr, a string) must become a named awaiter first, or the capture is released twice:
//   auto answered = wait_until([answer] { return answer->done; });
//   co_await std::move(answered);
WaitAwaiter wait_until(std::function<bool()> condition);
// Waits while `condition` holds.
WaitAwaiter wait_while(std::function<bool()> condition);

}  // namespace cadence
