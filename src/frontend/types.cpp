#include "frontend/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "frontend/scroll_snap_rect.h"
#include "frontend/song_preview.h"

namespace cadence::frontend {

void register_frontend_types() {
  auto m = TypeRegistry::global().module("frontend");
  m.add<ScrollSnapRect>();
  m.add<UIJudgement>();
  m.add<AudioSample>();
  m.add<AudioStart>();
  m.add<Level>();
}

}  // namespace cadence::frontend
