// The engine demo that `cadence play` runs until the stage is playable: a metronome that keeps time with
// routines and a marker that bounces on each beat.
#pragma once

namespace cadence::app {

// Makes the demo's component types known to scene files.
void register_demo_types();

}  // namespace cadence::app
