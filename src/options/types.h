// The options module's registration: the game's localisation table and its texts.
#pragma once

namespace cadence::options {

// Makes every options component types known to scene files.
void register_options_types();

}  // namespace cadence::options
