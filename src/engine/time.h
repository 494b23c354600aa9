// The engine clock: scaled and real time, the physics step and the frame rate target.
// Only the drivers advance it; everything else reads it, so a headless run is exact and repeatable.
#pragma once

#include <cstdint>

namespace cadence {

class Time {
 public:
  // Seconds of this frame in scaled time (the physics step inside a physics step).
  float delta() const { return in_physics_step_ ? fixed_delta_ : delta_; }
  // Seconds of this frame in real time, unaffected by the time scale.
  float unscaled_delta() const { return unscaled_delta_; }
  // Scaled seconds since start-up (the physics clock inside a physics step).
  double time() const { return in_physics_step_ ? fixed_time_ : time_; }
  // Real seconds since start-up.
  double unscaled_time() const { return unscaled_time_; }
  double realtime_since_startup() const { return unscaled_time_; }
  double fixed_time() const { return fixed_time_; }
  float fixed_delta() const { return fixed_delta_; }
  void set_fixed_delta(float seconds) { fixed_delta_ = seconds > 0 ? seconds : fixed_delta_; }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
  // The longest frame the game clock accepts; longer real frames are clipped to it.
  float maximum_delta() const { return maximum_delta_; }
  // Frames per second the real-time driver aims at; -1 means as fast as it can.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
  // Frames begun since start-up; the first frame is 1.
  int64_t frame_count() const { return frame_count_; }
  bool in_physics_step() const { return in_physics_step_; }

 private:
  friend class Engine;
  void begin_frame(double real_seconds);

  float delta_ = 0, unscaled_delta_ = 0;
  double time_ = 0, unscaled_time_ = 0, fixed_time_ = 0;
  float fixed_delta_ = 0.02f;
  float time_scale_ = 1;
  float maximum_delta_ = 1.f / 3.f;
  int target_frame_rate_ = -1;
  int64_t frame_count_ = 0;
  bool in_physics_step_ = false;
  double physics_debt_ = 0;
};

}  // namespace cadence
