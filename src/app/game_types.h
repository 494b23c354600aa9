// Every module's component types at once, the way the game binary knows them: `main`, the test binaries and the
// benchmarks call this before making an engine, so any scene may name any registered component.
#pragma once

namespace cadence::app {

void register_game_types();

}  // namespace cadence::app
