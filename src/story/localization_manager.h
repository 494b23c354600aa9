// The story's language: which of the story tables' languages is shown, kept in the stored
// setting "Language" so that the choice survives restarts.
#pragma once

#include <string>
#include <vector>

namespace cadence::story {

// Process-wide; there is no instance.
class LocalizationManager {
 public:
  // The languages the story tables are written in, in the order of the language menu.
  static const std::vector<std::string> Supported_Languages;
  // The story language now shown; the first supported language until one is set.
  static std::string Language;

  // Logs "Setting language: " + language, makes it the story language, stores it under
  // "Language" and saves the stored settings.
  static void Set_Language(const std::string& language);
};

}  // namespace cadence::story
