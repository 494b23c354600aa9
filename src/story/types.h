// The story module's registration. The story has no components yet (its language is process-wide state).
#pragma once

namespace cadence::story {

// Makes every story component types known to scene files.
void register_story_types();

}  // namespace cadence::story
