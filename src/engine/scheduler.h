// Runs routines and delayed calls for the frame loop: resumes each suspended routine when its wait is over,
// in the order the routines were started, and calls due delayed operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace cadence {

class Component;
class Engine;
struct OperationInfo;

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  // Takes a routine, runs it to its first wait, and keeps it until it ends or is stopped.
  RoutineId start(Component& owner, Routine routine, const std::string* name);
  bool is_running(RoutineId id) const;
  void stop(RoutineId id);
  // Stops the owner's routines; with a name, only those started by that name.
  void stop_all(const Component& owner, const std::string* name = nullptr);
  size_t routine_count() const { return routines_.size() - stopped_; }

  void invoke(Component& owner, const OperationInfo& op, float delay, float repeat);
  void cancel_invokes(const Component& owner, const std::string* name = nullptr);
  bool is_invoking(const Component& owner, const std::string* name = nullptr) const;

  // The frame loop's resume points.
  void after_physics_step();
  void after_update();  // delayed calls, then next-frame, seconds, condition and routine waits
  void end_of_frame();
  // Drops everything (engine shutdown), without resuming.
  void clear();

 private:
  struct Entry {
    Routine::Handle handle;
    Handle owner;
    uint64_t id;
    const std::string* name;  // registered routine name, or null
    int64_t frame;            // frame in which the current wait began
    uint64_t pass;            // resume pass counter when the current wait began
    bool stopped = false;
    bool running = false;
    bool target_done = false;  // for waits on another routine
  };
  struct Invocation {
    Handle owner;
    const OperationInfo* op;
    double due;
    float repeat;  // < 0: once
    int64_t frame;
    bool cancelled = false;
  };

  // Resumes entry i; afterwards the entry is either suspended again or marked stopped.
  void resume(size_t i);
  void note_suspended(Entry& e);
  void finish(Entry& e);
  // Whether the entry's wait is over; a condition that throws fails the routine and reads false.
  bool due(Entry& e, int64_t frame, double scaled, double real);
  void compact();
  template <class Ready>
  void run_pass(Ready&& ready);

  Engine& engine_;
  std::vector<Entry> routines_;
  std::vector<Invocation> invocations_;
  size_t stopped_ = 0;
  uint64_t next_id_ = 1;
  uint64_t pass_ = 0;
  int depth_ = 0;  // > 0 while a routine is being resumed (they can start others)
};

}  // namespace cadence
