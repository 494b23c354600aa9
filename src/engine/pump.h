// Waiting on something outside the engine (a worker thread, another process) from tools and tests: frames are
// stepped on the deterministic clock while the wall clock bounds how long to wait.
#pragma once

#include <functional>

namespace cadence {

class Engine;

// Steps frames of `frame_seconds` until `condition` holds or `seconds` of real time have passed (or the game
// quits). Returns whether the condition held. The condition is checked before the first frame, so a limit of 0
// only looks.
bool pump_until(Engine& engine, const std::function<bool()>& condition, double seconds,
                double frame_seconds = 1.0 / 60);

}  // namespace cadence
