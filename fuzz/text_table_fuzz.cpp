// Fuzzes the game's text table: any resource text parses or gives a FormatError, and every row
// it holds answers lookups in every language.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/format_error.h"
#include "formats/text_table.h"

using namespace cadence::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  language_from_locale(text);
  Text_Json json;
  try {
    json = parse_text_json(text, "fuzz");
  } catch (const FormatError&) {
    return 0;
  }
  const TextTable table = TextTable::from_rows(json.Data, [](std::string_view) {});
  for (const TextModel& row : json.Data) {
    for (int i = 0; i <= 15; ++i) {
      auto language = static_cast<SystemLanguage>(i);
      table.get_value(row.ID, language);
      if (static_cast<int>(language) > 14) std::abort();  // an unknown language must become English
    }
  }
  return 0;
}
