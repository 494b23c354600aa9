// The game's own text table ("LocalizeText/LocalizeMonkey"): rows of an identifier and fifteen
// language columns, the device language read from a locale, and lookups with English fallback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cadence::formats {

// A device language: the table's fifteen in column order (which is also the options' language
// index 0 to 14), and Unknown for every language the table has no column for.
enum class SystemLanguage : std::uint8_t {
  Korean,
  English,
  Japanese,
  ChineseSimplified,
  ChineseTraditional,
  German,
  Spanish,
  French,
  Vietnamese,
  Thai,
  Russian,
  Italian,
  Portuguese,
  Turkish,
  Indonesian,
  Unknown,
};

// Number of language columns in a row.
inline constexpr std::size_t text_language_count = 15;

// The column name of a language ("Korean" ... "Indonesian"), "Unknown" for the rest.
std::string_view language_name(SystemLanguage language);

// The language whose column has this name, if any.
std::optional<SystemLanguage> language_from_name(std::string_view name);

// The language at an options index 0 to 14; nothing outside that range.
std::optional<SystemLanguage> language_from_index(int index);

// The language of a POSIX-style locale ("ko_KR", "zh_TW.UTF-8", "pt-BR", "zh_Hant"): Chinese is
// traditional for Taiwan, Hong Kong, Macau and the Hant script, simplified otherwise; a language
// without a column (and "C", "POSIX", empty) is Unknown.
SystemLanguage language_from_locale(std::string_view locale);

// One row of the table.
struct TextModel {
  std::string ID;
  std::string Korean;
  std::string English;
  std::string Japanese;
  std::string ChineseSimplified;
  std::string ChineseTraditional;
  std::string German;
  std::string Spanish;
  std::string French;
  std::string Vietnamese;
  std::string Thai;
  std::string Russian;
  std::string Italian;
  std::string Portuguese;
  std::string Turkish;
  std::string Indonesian;

  // The field of a table language; null for Unknown.
  std::string* text(SystemLanguage language);
  const std::string* text(SystemLanguage language) const;
  bool operator==(const TextModel&) const = default;
};

// The table resource: {"Data":[{"ID":"1","Korean":"...","English":"...",...},...]}.
struct Text_Json {
  std::vector<TextModel> Data;
};

// Hears why a row of the table was left out ("<source>: Data[3].ID must be a string, not number").
using SkippedRowSink = std::function<void(const std::string& why)>;

// Parses the resource. A missing key (or null) reads as an empty text. A row that is not an
// object or has a value that is not a string is left out alone, told to `on_skipped_row`, so one
// bad cell blanks one row rather than every text. A malformed document throws FormatError
// naming source_name and the place.
Text_Json parse_text_json(std::string_view json_text, std::string_view source_name,
                          const SkippedRowSink& on_skipped_row = {});

// Identifier -> the row's fifteen texts.
class TextTable {
 public:
  using Texts = std::array<std::string, text_language_count>;
  // Hears the identifier of a row that repeats an earlier one.
  using SameKeySink = std::function<void(std::string_view id)>;

  // Builds the map from the rows in order; on a repeated identifier the later row wins.
  static TextTable from_rows(const std::vector<TextModel>& rows, const SameKeySink& on_same_key = {});

  // The row's texts by language, or null when no row has that identifier.
  const Texts* find(std::string_view id) const;

  // The lookup, once the caller has put the device language in `language`: empty when no row has
  // the identifier (language untouched); else a language without a column becomes English, and
  // that column's text is returned, an empty cell as it is.
  std::string get_value(std::string_view id, SystemLanguage& language) const;

  // Number of distinct identifiers.
  std::size_t size() const { return rows_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Texts, Hash, std::equal_to<>> rows_;
};

}  // namespace cadence::formats
