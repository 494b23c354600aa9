// The talk module's registration.
#pragma once

namespace cadence::talk {

// Makes the talk boxes' and the tutorial's component types known to scene and controller files.
void register_talk_types();

}  // namespace cadence::talk
