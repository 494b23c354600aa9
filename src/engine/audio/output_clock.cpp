#include "engine/audio/output_clock.h"

#include <algorithm>
#include <cmath>

namespace cadence {

OutputClock::OutputClock(int rate, double stall_seconds) : rate_(std::max(rate, 1)), stall_seconds_(stall_seconds) {}

void OutputClock::on_request(int64_t taken, int frames, double wall) {
  std::lock_guard lock(mutex_);
  taken_ = taken;
  frames_ = frames;
  request_wall_ = wall;
}

double OutputClock::now(double wall) {
  int64_t taken;
  int frames;
  double request_wall;
  {
    std::lock_guard lock(mutex_);
    taken = taken_;
    frames = frames_;
    request_wall = request_wall_;
  }
  if (!started_) {
    started_ = true;
    last_ = 0;
    last_wall_ = wall;
  }
  const double since = wall - request_wall;
  if (taken >= 0 && since <= stall_seconds_) {
    // Between two requests the output plays the block it was given; the time moves on through it by the wall
    // clock but never past it, so it cannot run ahead of the samples.
    const double into = std::clamp(since * rate_, 0.0, double(frames));
    const double position = double(taken) + into;
    // Taking over from the wall clock without a jump: from where the wall clock would stand now.
    if (frame_ < 0) base_ = last_ + (wall - last_wall_) - position / rate_;
    const double t = std::max(last_, base_ + position / rate_);
    // The frame the returned time stands for: the same count, read back from the time, so the two agree.
    frame_ = std::llround((t - base_) * rate_);
    last_ = t;
  } else {
    last_ = std::max(last_, last_ + (wall - last_wall_));
    frame_ = -1;
  }
  last_wall_ = wall;
  return last_;
}

}  // namespace cadence
