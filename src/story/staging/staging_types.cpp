#include "story/staging/staging_types.h"

#include "story/staging/load_scene_node.h"

namespace cadence::story {

void register_staging_types(TypeRegistry::Module& m) {
  m.add<LoadSceneNode>();
  m.add<LoadLevel>();
}

}  // namespace cadence::story
