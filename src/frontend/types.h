// The front end's registration: the scene flow, the paging scroll view and the song selection's previews.
#pragma once

namespace cadence::frontend {

// Makes every front-end component type known to scene files.
void register_frontend_types();

}  // namespace cadence::frontend
