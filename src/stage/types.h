// The stage module's registration.
#pragma once

namespace cadence::stage {

// Makes every stage component types known to scene files.
void register_stage_types();

}  // namespace cadence::stage
