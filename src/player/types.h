// The player module's registration: the record's owner and the selection state.
#pragma once

namespace cadence::player {

// Makes the player module's component types known to scene files.
void register_player_types();

}  // namespace cadence::player
