// The game's clock taken from a sound output: while the output pulls samples, time is the frames it has taken (at
// its own rate, smoothed between its requests), so frames, scroll and song follow the samples played and never
// drift from them; when it does not pull (not started, stalled) the wall clock runs instead. No device in it: the
// output thread reports its requests, the main thread reads the time, and a test can feed both by hand.
#pragma once

#include <cstdint>
#include <mutex>

namespace cadence {

class OutputClock {
 public:
  // `stall_seconds`: with no request for this long the output counts as stopped and the wall clock takes over.
  OutputClock(int rate, double stall_seconds);

  // Output thread: the output asked for `frames` more after `taken` frames, at wall time `wall` (seconds).
  void on_request(int64_t taken, int frames, double wall);

  // Main thread: the game's time at wall time `wall`, in seconds. Continuous when it switches between the output
  // and the wall clock, and never backwards.
  double now(double wall);
  // The output frame the last now() stands for, on the output's count; -1 when that time came from the wall clock.
  int64_t frame() const { return frame_; }
  bool locked() const { return frame_ >= 0; }
  int rate() const { return rate_; }

 private:
  const int rate_;
  const double stall_seconds_;
  std::mutex mutex_;
  int64_t taken_ = -1;  // guarded by mutex_, with the two below
  int frames_ = 0;
  double request_wall_ = 0;

  bool started_ = false;
  double last_ = 0;         // the last time returned
  double last_wall_ = 0;
  double base_ = 0;         // game time = base + output frames / rate while locked
  int64_t frame_ = -1;
};

}  // namespace cadence
