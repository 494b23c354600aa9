/*
 * Registers the options components under the module name "options", so that scene files can use
 * them.
 */
#include "options/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "options/consent.h"
#include "options/localizing_manager.h"
#include "options/option_mgr.h"
#include "options/text_localize.h"

namespace cadence::options {

// A new component of this module needs its own line here before a scene can name it.
void register_options_types() {
  auto m = TypeRegistry::global().module("options");
  m.add<LocalizingManager>();
  m.add<TextLocalize>();
  m.add<TextForLocal>();
  m.add<OptionMgr>();
  m.add<VolumeMixer>();
  m.add<SFXMixer>();
  m.add<OptionSwitch>();
  m.add<GDPRPOPUP>();
  m.add<ButtonChoose>();
  m.add<CameraResolution>();
}

}  // namespace cadence::options
