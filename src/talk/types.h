// The talk module's registration.
#pragma once

namespace cadence::talk {

// Makes the talk boxes', the tutorial's and the story selection's component types known to scene and controller
// files.
void register_talk_types();

}  // namespace cadence::talk
