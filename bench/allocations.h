// Counts heap allocations made by the whole benchmark program, so a benchmark can show what one frame allocates.
#pragma once

namespace cadence::bench {

// Allocations made through operator new since the program started.
long allocation_count();

}  // namespace cadence::bench
