// The story module's registration: every story component type, known to scene files as "story.<Name>".
#pragma once

namespace cadence::story {

// Makes every story component type known to scene files.
void register_story_types();

}  // namespace cadence::story
