// The game's text table at run time: loads "LocalizeText/LocalizeMonkey" once, keeps it across
// scenes, and answers lookups by identifier in the device language with English as the fallback.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/singleton.h"
#include "formats/text_table.h"

namespace cadence::options {

class LocalizingManager : public Component {
 public:
  // The registered instance; else one found in the loaded scenes, else a new object
  // "LocalizingManager". Its table is loaded (and the device language read) before it is given.
  static LocalizingManager& Instance();

  Resource<TextAsset> _jsonFile;                                              // the loaded table resource
  formats::SystemLanguage _sysLanguage = formats::SystemLanguage::English;  // the lookup language
  formats::Text_Json _data;                                                   // the parsed resource
  formats::TextTable _dicData;                                                // identifier -> texts

  static void reflect(Reflect<LocalizingManager>& r);
  void awake() override;

  // Builds _dicData from _data's resource; repeated identifiers are logged "SameKey : " + ID.
  void PaserData();
  // The text of row `id` in the device language; English for a language without a column; empty
  // for an identifier without a row.
  std::string GetValue(std::string_view id);
  // Sets _sysLanguage to the device language and gives it.
  formats::SystemLanguage getSystemLanguage();
  // The language the player chose in the options; it governs every lookup from then on (none: the device's).
  // The application keeps it, where the fonts read it too.
  void choose_language(std::optional<formats::SystemLanguage> language) { engine().app().chosen_language = language; }
  // The language lookups use now: the chosen one, else the device's.
  formats::SystemLanguage current_language() const;
  // Shows the current language again in every text of the table on the open screens.
  static void relabel_open_screens();

 private:
  static inline Singleton<LocalizingManager> _instance;
  // Loads the resource; true when it is loaded. Tried once per manager, that is once a run: a table
  // missing from the content stays missing, and every lookup asking again would only repeat the error.
  bool load_resource();
  bool load_tried_ = false;
};

}  // namespace cadence::options
