// The staging's registration: actors, backgrounds and images, story audio and scene loads, known to scene
// files as "story.<Name>" beside the story core's types.
#pragma once

#include "engine/reflect.h"

namespace cadence::story {

// Adds every staging component type to the story module.
void register_staging_types(TypeRegistry::Module& module);

}  // namespace cadence::story
