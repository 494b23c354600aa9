#include "story/types.h"

namespace cadence::story {

void register_story_types() {}

}  // namespace cadence::story
