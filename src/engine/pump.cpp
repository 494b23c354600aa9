#include "engine/pump.h"

#include <chrono>
#include <thread>

#include "engine/driver.h"

namespace cadence {

bool pump_until(Engine& engine, const std::function<bool()>& condition, double seconds, double frame_seconds) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  HeadlessDriver driver(engine);
  while (!condition()) {
    if (Clock::now() >= until) return false;
    if (driver.run(1, frame_seconds) == 0) return condition();  // the game quit: nothing more will happen
    // A breath between frames, so the threads being waited on get the processor and the game clock does not
    // race ahead of them (answers time out on the game clock).
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace cadence
