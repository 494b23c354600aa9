#include "desktop/window_driver.h"

#include <chrono>
#include <thread>

#include "engine/engine.h"

namespace cadence::desktop {

WindowDriver::WindowDriver(Engine& engine, Window& window) : engine_(engine), window_(window) {
  now = [] {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  };
  wait_until = [](double t) {
    using Clock = std::chrono::steady_clock;
    std::this_thread::sleep_until(Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t))));
  };
  // The picture is drawn where the frame's drawing belongs: after the tweens, before end-of-frame routines.
  engine_.hooks.render = [this] {
    build_draw_list(list_);
    window_.present(list_);
  };
}

WindowDriver::~WindowDriver() { engine_.hooks.render = nullptr; }

void WindowDriver::run(int max_frames) {
  double last = now();
  for (int frame = 0; max_frames <= 0 || frame < max_frames; ++frame) {
    if (engine_.app().quit_requested()) break;
    if (before_frame && !before_frame()) break;
    if (!window_.pump(engine_)) break;
    double t = now();
    engine_.step(t - last);
    last = t;
    // The target frame rate sets the pace. With vsync the swap has usually waited for the screen already, so the
    // wait ends at once; the slack keeps it from missing the next refresh. Drivers that accept vsync but do not
    // wait (software GL on a virtual display) still get paced instead of spinning.
    int fps = engine_.time().target_frame_rate();
    double until = t + 1.0 / (fps > 0 ? fps : 60);
    if (window_.vsync()) until -= 0.002;
    wait_until(until);
  }
}

}  // namespace cadence::desktop
