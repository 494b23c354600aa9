// Runs the engine in a window in real time: each frame pumps the window's events into the input, steps the engine
// by the time since the previous frame (the engine's fixed physics step is unchanged by it) and draws. Vsync paces
// the frames where the window has it, and the target frame rate (60 unless the game sets one) caps them. The clock
// and the wait are injectable: given the same frame times and the same events the run is the same.
#pragma once

#include <functional>

#include "desktop/window.h"
#include "engine/render/draw_list.h"

namespace cadence {
class Engine;
}

namespace cadence::desktop {

class WindowDriver {
 public:
  WindowDriver(Engine& engine, Window& window);
  ~WindowDriver();

  // Seconds on a steady clock; the wall clock unless a test sets another.
  std::function<double()> now;
  // Waits until the given time on `now`'s clock.
  std::function<void(double)> wait_until;
  // Called each frame before the events are read (audio devices and tools hook in here); false ends the run.
  std::function<bool()> before_frame;

  // Runs until the game quits or the window is closed; `max_frames` > 0 stops after that many frames.
  void run(int max_frames = 0);
  // The draw list of the last frame.
  const DrawList& last_frame() const { return list_; }

 private:
  Engine& engine_;
  Window& window_;
  DrawList list_;
};

}  // namespace cadence::desktop
