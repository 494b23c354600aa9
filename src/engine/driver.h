// Drivers advance the engine: headless (a fixed number of frames of a given length, for tests and tools)
// or in real time at the target frame rate (the game).
#pragma once

#include <functional>

namespace cadence {

class Engine;
class InputScript;

class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& engine, const InputScript* script = nullptr) : engine_(engine), script_(script) {}
  // Runs up to `frames` frames of `seconds` each; stops early when the game quits. Returns the frames run.
  int run(int frames, double seconds = 1.0 / 60);
  // Frames run by this driver so far (the scripted input counts from here).
  int frame() const { return frame_; }

 private:
  Engine& engine_;
  const InputScript* script_;
  int frame_ = 0;
};

class RealtimeDriver {
 public:
  explicit RealtimeDriver(Engine& engine) : engine_(engine) {}
  // Called before each frame (the window pumps its events here); returning false ends the run.
  std::function<bool()> before_frame;
  // The time in seconds that frames are measured by: the wall clock unless set. The sound output sets it to its own
  // clock, so the game's time follows the samples played.
  std::function<double()> clock;
  // Runs frames on the wall clock at the target frame rate until the game quits or `before_frame` says stop.
  // `max_seconds` > 0 ends the run after that much real time.
  void run(double max_seconds = 0);

 private:
  Engine& engine_;
};

}  // namespace cadence
