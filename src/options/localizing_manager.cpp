#include "options/localizing_manager.h"

#include "formats/format_error.h"

namespace cadence {

namespace {
constexpr const char* resource_path = "LocalizeText/LocalizeMonkey";
}

Ref<LocalizingManager> LocalizingManager::_instance;

void LocalizingManager::reflect(Reflect<LocalizingManager>& r) { r.name("LocalizingManager"); }

LocalizingManager& LocalizingManager::Instance() {
  if (!_instance) {
    if (auto* found = engine().find_object_of_type<LocalizingManager>()) {
      _instance = found;
    } else {
      // Waking registers the new component and loads its table.
      _instance = &engine().create_object("LocalizingManager").add_component<LocalizingManager>();
    }
  }
  LocalizingManager& instance = *_instance;
  if (!instance.load_tried_ && instance.load_resource()) {
    instance.PaserData();
    instance.getSystemLanguage();
  }
  return instance;
}

void LocalizingManager::awake() {
  if (!_instance) {
    _instance = this;
  } else if (_instance.get() != this) {
    engine().destroy(&game_object());
  }
  LocalizingManager& registered = *_instance;
  if (registered._jsonFile || (!registered.load_tried_ && registered.load_resource())) registered.PaserData();
  engine().scenes().dont_destroy_on_load(game_object());
}

bool LocalizingManager::load_resource() {
  load_tried_ = true;
  std::string error;
  _jsonFile = engine().resources().load<TextAsset>(resource_path, &error);
  if (!_jsonFile) engine().log().error("LocalizingManager: cannot load " + std::string(resource_path) + ": " + error);
  return static_cast<bool>(_jsonFile);
}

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
  getSystemLanguage();
  return _dicData.get_value(id, _sysLanguage);
}

formats::SystemLanguage LocalizingManager::getSystemLanguage() {
  _sysLanguage = formats::language_from_locale(engine().app().system_locale());
  return _sysLanguage;
}

}  // namespace cadence
