/*
 * Reads the game's text table from JSON, indexes it by identifier and looks texts up by language.
 * parse_text_json yields rows in document order, TextTable::from_rows turns them into a hash map,
 * and get_value picks one text from it. The enum value of a language is its column number
 * throughout, so the two column arrays here and SystemLanguage must keep the same order. Damage to
 * the document as a whole throws, while damage to one row costs that row.
 */
#include "formats/text_table.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/format_error.h"

namespace cadence::formats {

namespace {

// These names are both the JSON keys and the results of language_name().
constexpr std::array<std::string_view, text_language_count> column_names = {
    "Korean", "English", "Japanese", "ChineseSimplified", "ChineseTraditional",
    "German", "Spanish", "French",   "Vietnamese",        "Thai",
    "Russian", "Italian", "Portuguese", "Turkish",        "Indonesian",
};

// The field for each column name, by position: a swap here would load one language's texts into
// another's field.
constexpr std::array<std::string TextModel::*, text_language_count> column_fields = {
    &TextModel::Korean,  &TextModel::English,    &TextModel::Japanese, &TextModel::ChineseSimplified,
    &TextModel::ChineseTraditional, &TextModel::German, &TextModel::Spanish, &TextModel::French,
    &TextModel::Vietnamese, &TextModel::Thai, &TextModel::Russian, &TextModel::Italian,
    &TextModel::Portuguese, &TextModel::Turkish, &TextModel::Indonesian,
};

// Changes A to Z alone, whatever the C locale, so a Turkish system can't alter the result.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string_view language_name(SystemLanguage language) {
  const auto index = static_cast<std::size_t>(language);
  // Unknown is 15, one past the last column, so the bounds check catches it.
  return index < column_names.size() ? column_names[index] : std::string_view("Unknown");
}

std::optional<SystemLanguage> language_from_name(std::string_view name) {
  for (std::size_t i = 0; i < column_names.size(); ++i)
    if (column_names[i] == name) return static_cast<SystemLanguage>(i);
  return std::nullopt;
}

std::optional<SystemLanguage> language_from_index(int index) {
  // Tested as an int, before the cast to the one-byte enum could wrap a value such as 256 to 0.
  if (index < 0 || index >= static_cast<int>(text_language_count)) return std::nullopt;
  return static_cast<SystemLanguage>(index);
}

SystemLanguage language_from_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some systems write a hyphen, or a script.
  const std::size_t cut = locale.find_first_of("_-.@");
  // With no separator cut is npos, and substr then takes the whole string. "zh_TW.UTF-8" gives the
  // code "zh" and the rest "tw.utf-8", which the next step trims to "tw".
  const std::string code = lower_ascii(locale.substr(0, cut));
  std::string rest = cut == std::string_view::npos ? std::string() : lower_ascii(locale.substr(cut + 1));
  rest = rest.substr(0, rest.find_first_of(".@"));
  if (code == "zh") {
    // A prefix test for the script, because a territory may follow: "zh_Hant_TW" leaves "hant_tw".
    // Plain "zh" has an empty rest and counts as simplified.
    if (rest == "tw" || rest == "hk" || rest == "mo" || rest.starts_with("hant")) return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  // The keys view string literals, which live as long as the program, so the static map holds no
  // dangling views.
  static const std::unordered_map<std::string_view, SystemLanguage> codes = {
      {"ko", SystemLanguage::Korean},     {"en", SystemLanguage::English},    {"ja", SystemLanguage::Japanese},
      {"de", SystemLanguage::German},     {"es", SystemLanguage::Spanish},    {"fr", SystemLanguage::French},
      {"vi", SystemLanguage::Vietnamese}, {"th", SystemLanguage::Thai},       {"ru", SystemLanguage::Russian},
      {"it", SystemLanguage::Italian},    {"pt", SystemLanguage::Portuguese}, {"tr", SystemLanguage::Turkish},
      {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},  // "in": the older code
  };
  const auto it = codes.find(code);
  return it == codes.end() ? SystemLanguage::Unknown : it->second;
}

std::string* TextModel::text(SystemLanguage language) {
  const auto index = static_cast<std::size_t>(language);
  return index < column_fields.size() ? &(this->*column_fields[index]) : nullptr;
}

const std::string* TextModel::text(SystemLanguage language) const {
  // The other overload just forms an address, so dropping const here changes nothing, and the
  // result is const again.
  return const_cast<TextModel*>(this)->text(language);
}

Text_Json parse_text_json(std::string_view json_text, std::string_view source_name,
                          const SkippedRowSink& on_skipped_row) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for a huge number
    throw FormatError(fmt::format("{}: not valid JSON: {}", source_name, e.what()));
  }
  if (!document.is_object()) throw FormatError(fmt::format("{}: expected an object with \"Data\"", source_name));
  Text_Json table;
  const auto data = document.find("Data");
  // A document without "Data" is an empty table, not an error; any other value than an array
  // throws.
  if (data == document.end() || data->is_null()) return table;
  if (!data->is_array()) throw FormatError(fmt::format("{}: \"Data\" must be an array of rows", source_name));

  // The first cell of the row that is not a text, as the reason to leave the row out; empty when all are.
  auto read_text = [&](const nlohmann::json& row, std::size_t index, std::string_view key, std::string& out) {
    // A missing or null cell leaves the text empty and gives no reason, so the row stays.
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return std::string();
    if (!it->is_string())
      return fmt::format("{}: Data[{}].{} must be a string, not {}", source_name, index, key, it->type_name());
    out = it->get<std::string>();
    return std::string();
  };

  table.Data.reserve(data->size());
  for (std::size_t index = 0; index < data->size(); ++index) {
    const nlohmann::json& row = (*data)[index];
    std::string why;
    TextModel model;
    if (!row.is_object()) {
      why = fmt::format("{}: Data[{}] must be an object", source_name, index);
    } else {
      why = read_text(row, index, "ID", model.ID);
      // Stops at the first bad cell, so a row is reported once however many are wrong. The index
      // is the place in "Data", counting the rows left out before it.
      for (std::size_t column = 0; column < text_language_count && why.empty(); ++column)
        why = read_text(row, index, column_names[column], model.*column_fields[column]);
    }
    if (!why.empty()) {
      // The sink is optional, and calling an empty std::function would throw.
      if (on_skipped_row) on_skipped_row(why + "; the row is left out");
      continue;
    }
    table.Data.push_back(std::move(model));
  }
  return table;
}

TextTable TextTable::from_rows(const std::vector<TextModel>& rows, const SameKeySink& on_same_key) {
  TextTable table;
  table.rows_.reserve(rows.size());
  for (const TextModel& row : rows) {
    Texts texts;
    for (std::size_t column = 0; column < text_language_count; ++column) texts[column] = row.*column_fields[column];
    // try_emplace leaves an existing entry alone, so a repeated ID has its texts overwritten
    // below. The whole row is replaced: an empty cell in the later row also clears the earlier
    // text.
    auto [it, added] = table.rows_.try_emplace(row.ID, std::move(texts));
    if (!added) {
      if (on_same_key) on_same_key(row.ID);
      for (std::size_t column = 0; column < text_language_count; ++column) it->second[column] = row.*column_fields[column];
    }
  }
  return table;
}

const TextTable::Texts* TextTable::find(std::string_view id) const {
  // The transparent hash and comparison let the view be searched for without building a
  // std::string.
  const auto it = rows_.find(id);
  return it == rows_.end() ? nullptr : &it->second;
}

std::string TextTable::get_value(std::string_view id, SystemLanguage& language) const {
  const Texts* texts = find(id);
  // Returns before the language is adjusted, so an unknown identifier leaves the caller's value
  // alone.
  if (texts == nullptr) return {};
  // Written back to the caller, whose next lookup then starts with English.
  if (static_cast<std::size_t>(language) >= text_language_count) language = SystemLanguage::English;
  return (*texts)[static_cast<std::size_t>(language)];
}

}  // namespace cadence::formats
