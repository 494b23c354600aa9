/*
 * Loads the text table from a resource and answers look-ups by id in the language that applies at
 * that moment. Either `awake()` or `Instance()` may trigger the load, and `load_tried_` on the
 * registered manager limits it to one attempt. The language is worked out anew in each `GetValue`,
 * so changing it needs no reload, only a refresh of the labels already on screen.
 */
#include "options/localizing_manager.h"
#include "options/text_localize.h"

#include "engine/ui/font_fallback.h"
#include "formats/format_error.h"

namespace cadence::options {

namespace {
constexpr const char* resource_path = "LocalizeText/LocalizeMonkey";
}

void LocalizingManager::reflect(Reflect<LocalizingManager>& r) { r.name("LocalizingManager"); }

LocalizingManager& LocalizingManager::Instance() {
  // A new one registers itself and loads its table as it wakes.
  LocalizingManager& instance = _instance.find_or_create("LocalizingManager");
  // A manager found in a scene may not have woken yet; its table is then filled here, so the
  // caller can look up texts at once.
  if (!instance.load_tried_ && instance.load_resource()) {
    instance.PaserData();
    instance.getSystemLanguage();
  }
  return instance;
}

void LocalizingManager::awake() {
  // A second one goes at the end of the frame, but still fills the registered one's table first.
  _instance.claim(*this, SecondInstance::DestroyAtEndOfFrame);
  // Read after `claim`, which makes sure that a manager is registered. A file that is already
  // loaded is simply parsed again.
  LocalizingManager& registered = *_instance;
  if (registered._jsonFile || (!registered.load_tried_ && registered.load_resource())) registered.PaserData();
  engine().scenes().dont_destroy_on_load(game_object());
}

bool LocalizingManager::load_resource() {
  // Set before the attempt, so a failed load counts as well: it is logged once and not repeated at
  // each `Instance()` call.
  load_tried_ = true;
  std::string error;
  _jsonFile = engine().resources().load<TextAsset>(resource_path, &error);
  if (!_jsonFile) engine().log().error("LocalizingManager: cannot load " + std::string(resource_path) + ": " + error);
  return static_cast<bool>(_jsonFile);
}

// Needs a loaded `_jsonFile`; both callers check that first. Text that cannot be parsed leaves an
// empty table, not the previous one.
void LocalizingManager::PaserData() {
  try {
    _data = formats::parse_text_json(_jsonFile->text, resource_path, [this](const std::string& why) {
      engine().log().warning(why, game_object());
    });
  } catch (const formats::FormatError& e) {
    engine().log().error(e.what(), game_object());
    _data = {};
  }
  _dicData = formats::TextTable::from_rows(
      _data.Data, [](std::string_view id) { engine().log().warning("SameKey : " + std::string(id)); });
}

std::string LocalizingManager::GetValue(std::string_view id) {
  // Resets to the device's language first, so once a choice is cleared the next look-up no longer
  // uses it.
  getSystemLanguage();
  // A language chosen in the options wins over the device's; without one the texts follow the device.
  if (const auto& chosen = engine().app().chosen_language) _sysLanguage = *chosen;
  return _dicData.get_value(id, _sysLanguage);
}

formats::SystemLanguage LocalizingManager::getSystemLanguage() {
  _sysLanguage = formats::language_from_locale(engine().app().system_locale());
  return _sysLanguage;
}

formats::SystemLanguage LocalizingManager::current_language() const { return text_language(); }

// Stores no language itself: a new choice must already be in `chosen_language`. Labels that are
// inactive or disabled are passed over.
void LocalizingManager::relabel_open_screens() {
  for (TextLocalize* label : engine().find_objects_of_type<TextLocalize>())
    if (label->is_active_and_enabled()) label->refresh();
  for (TextForLocal* line : engine().find_objects_of_type<TextForLocal>())
    if (line->is_active_and_enabled()) line->textshow();
}

}  // namespace cadence::options
