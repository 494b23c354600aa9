/*
 * Holds the story's current language and writes each change to the stored settings at once.
 */
#include "story/localization_manager.h"

#include "engine/engine.h"

namespace cadence::story {

const std::vector<std::string> LocalizationManager::Supported_Languages = {"English", "French", "Spanish"};
// Must stay below Supported_Languages: statics in one source file are initialised in the order
// they are defined.
std::string LocalizationManager::Language = LocalizationManager::Supported_Languages.front();

void LocalizationManager::Set_Language(const std::string& language) {
  Engine& e = engine();
  e.log().info("Setting language: " + language);
  Language = language;
  e.settings().set_string("Language", language);
  e.settings().save();
}

}  // namespace cadence::story
