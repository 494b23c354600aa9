#include "options/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "options/localizing_manager.h"
#include "options/text_localize.h"

namespace cadence::options {

void register_options_types() {
  auto& r = TypeRegistry::global();
  r.ensure<LocalizingManager>();
  r.ensure<TextLocalize>();
  r.ensure<TextForLocal>();
}

}  // namespace cadence::options
