/*
 * Two loops around Engine::step that end when the game asks to quit. One steps by a fixed length
 * with optional scripted input; the other measures each frame by a clock and sleeps to hold the
 * target frame rate.
 */
#include "engine/driver.h"

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "engine/input_script.h"

namespace cadence {

int HeadlessDriver::run(int frames, double seconds) {
  // Counts this call only, while frame_ carries on: after run(10), a second run starts the script
  // at frame 10.
  int ran = 0;
  for (; ran < frames; ++ran) {
    if (engine_.app().quit_requested()) break;
    if (script_) {
      if (script_->wants_quit(frame_)) {
        engine_.app().quit();
        break;
      }
      script_->apply(frame_, engine_.input());
    }
    engine_.step(seconds);
    ++frame_;
  }
  return ran;
}

void RealtimeDriver::run(double max_seconds) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto seconds = [&] {
    return clock ? clock() : std::chrono::duration<double>(Clock::now() - started).count();
  };
  double last = seconds();
  while (!engine_.app().quit_requested()) {
    if (before_frame && !before_frame()) break;
    auto now = Clock::now();
    const double at = seconds();
    const double elapsed = at - last;
    last = at;
    engine_.step(elapsed);
    if (max_seconds > 0 && std::chrono::duration<double>(Clock::now() - started).count() >= max_seconds) break;
    int fps = engine_.time().target_frame_rate();
    if (fps > 0) {
      // The deadline counts from the frame's start, so work shortens the sleep: at 50 fps, 15 ms
      // of work leaves 5 ms. A late frame does not sleep at all.
      auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
  }
}

}  // namespace cadence
