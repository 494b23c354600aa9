// The online module's registration: its components, and the record's saver (writes go to the backend).
#pragma once

namespace cadence::online {

// Makes every online component types known to scene files and sends the player's writes through `ServerManager`.
void register_online_types();

}  // namespace cadence::online
