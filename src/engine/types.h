// The registration of the engine's own component types, as module "engine" (the engine does it when it starts).
#pragma once

namespace cadence {

void register_engine_types();

}  // namespace cadence
