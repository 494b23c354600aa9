/*
 * Turns the list of save records into indented JSON text and reads such text back. Writing builds
 * one ordered JSON object per save, using small helpers for floats and maps. Reading parses the
 * whole text first, refusing repeated keys, then passes each array element to a reader that checks
 * every value's type and range before storing it. A reading failure is thrown as FormatError
 * naming the source, and failures found after parsing also give the path of the bad value. Both
 * directions spell out the member names by hand, so a member added to SaveFile has to be added to
 * both.
 */
#include "formats/save_json.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/format_error.h"
#include "formats/json_unique.h"

namespace cadence::formats {

namespace {

using Json = nlohmann::ordered_json;

// Indexed by the numeric value of DateTimeKind, so the order must match the enum: Local is 2 and
// gives "Local".
constexpr std::string_view kind_names[] = {"Unspecified", "Utc", "Local", "LocalAmbiguousDst"};

// JSON has no literal for NaN or the infinities, so they are written as strings, which
// JsonReader::number turns back into floats.
Json float_json(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same float, so 0.1f shows as 0.1.
  return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

Json list_json(const std::vector<std::string>& list) { return Json(list); }

// The ordered JSON type keeps keys in insertion order, so the order of the SavedMap survives into
// the text and back.
template <class V>
Json map_json(const SavedMap<V>& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map) {
    if constexpr (std::is_same_v<V, float>) {
      out[key] = float_json(value);
    } else {
      out[key] = value;
    }
  }
  return out;
}

// Converts parsed JSON values to save fields. Each method takes the path of its value in `where`
// and extends it for nested values, so an error can read "[0].left_actors[2]: expected a string"
// after the source name.
class JsonReader {
 public:
  explicit JsonReader(std::string_view source) : source_(source) {}

  [[noreturn]] void fail(const std::string& where, std::string_view problem) const {
    throw FormatError(fmt::format("{}: {}: {}", source_, where, problem));
  }

  std::string string(const Json& value, const std::string& where) const {
    if (!value.is_string()) fail(where, "expected a string");
    return value.get<std::string>();
  }

  // Any string other than the three spellings float_json writes falls through to the number check
  // and is refused.
  float number(const Json& value, const std::string& where) const {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<float>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    if (!value.is_number()) fail(where, "expected a number");
    const double d = value.get<double>();
    // The limit is halfway between the largest float and 2^128: anything below it rounds to a
    // finite float, while the limit itself would round to infinity. Comparing with the largest
    // float instead would refuse its own shortest text, 3.4028235e+38, which as a double lies
    // slightly above it.
    if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp127) fail(where, "out of a float's range");
    return static_cast<float>(d);
  }

  std::vector<std::string> list(const Json& value, const std::string& where) const {
    if (!value.is_array()) fail(where, "expected an array of strings");
    std::vector<std::string> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) out.push_back(string(value[i], fmt::format("{}[{}]", where, i)));
    return out;
  }

  template <class V>
  SavedMap<V> map(const Json& value, const std::string& where) const {
    if (!value.is_object()) fail(where, "expected an object");
    SavedMap<V> out;
    out.reserve(value.size());
    for (const auto& [key, item] : value.items()) {
      const std::string here = where + "." + key;
      if constexpr (std::is_same_v<V, std::string>) {
        out.emplace_back(key, string(item, here));
      } else if constexpr (std::is_same_v<V, float>) {
        out.emplace_back(key, number(item, here));
      } else {
        // Numbers such as 0 and 1 are not taken as booleans.
        if (!item.is_boolean()) fail(here, "expected true or false");
        out.emplace_back(key, item.template get<bool>());
      }
    }
    return out;
  }

  // Members may come in any order, and one that is absent keeps its SaveFile default, so a save
  // without time_saved_kind is Local. A null is not the same as absent: it fails the type check.
  SaveFile record(const Json& value, const std::string& where) const {
    if (!value.is_object()) fail(where, "expected an object");
    SaveFile save;
    for (const auto& [name, item] : value.items()) {
      const std::string here = where + "." + name;
      if (name == "current_scene") save.current_scene = string(item, here);
      else if (name == "current_conv") save.current_conv = string(item, here);
      else if (name == "current_conv_node") {
        if (!item.is_number_integer()) fail(here, "expected an integer");
        // Unsigned values are compared as unsigned, since 18446744073709551615 read as a signed
        // 64-bit number would become -1 and pass. 2147483647 is accepted and 2147483648 refused.
        const bool fits = item.is_number_unsigned() ? item.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                                                    : item.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                                          item.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!fits) fail(here, "out of a 32-bit integer's range");
        save.current_conv_node = static_cast<std::int32_t>(item.get<std::int64_t>());
      } else if (name == "time_saved") {
        if (!parse_save_ticks(string(item, here), save.time_saved.ticks))
          fail(here, "expected a date and time as yyyy-MM-ddTHH:mm:ss.fffffff");
      } else if (name == "time_saved_kind") {
        const std::string kind = string(item, here);
        bool found = false;
        for (std::size_t k = 0; k < std::size(kind_names); ++k)
          if (kind == kind_names[k]) {
            save.time_saved.kind = static_cast<DateTimeKind>(k);
            found = true;
          }
        if (!found) fail(here, "expected Local, Utc, Unspecified or LocalAmbiguousDst");
      } else if (name == "time_played") save.time_played = number(item, here);
      else if (name == "log_text") save.log_text = string(item, here);
      else if (name == "log_categories") save.log_categories = map<std::string>(item, here);
      else if (name == "left_actors") save.left_actors = list(item, here);
      else if (name == "right_actors") save.right_actors = list(item, here);
      else if (name == "center_actors") save.center_actors = list(item, here);
      else if (name == "flipped_actors") save.flipped_actors = list(item, here);
      else if (name == "remaining_conversations") save.remaining_conversations = list(item, here);
      else if (name == "Nodes_to_Execute_on_Load") save.Nodes_to_Execute_on_Load = list(item, here);
      else if (name == "saved_numbered_stats") save.saved_numbered_stats = map<float>(item, here);
      else if (name == "saved_boolean_stats") save.saved_boolean_stats = map<bool>(item, here);
      else if (name == "saved_string_stats") save.saved_string_stats = map<std::string>(item, here);
      else if (name == "saved_items") save.saved_items = list(item, here);
      else fail(here, "saves have no such member");
    }
    return save;
  }

 private:
  // A view, not a copy: the name given to the constructor must outlive the reader.
  std::string_view source_;
};

}  // namespace

std::string saves_to_json(const std::vector<SaveFile>& saves) {
  Json out = Json::array();
  for (const SaveFile& save : saves) {
    Json record = Json::object();
    record["current_scene"] = save.current_scene;
    record["current_conv"] = save.current_conv;
    record["current_conv_node"] = save.current_conv_node;
    record["time_saved"] = format_save_ticks(save.time_saved.ticks);
    // The mask keeps the index within the four names whatever value the kind holds.
    record["time_saved_kind"] = kind_names[static_cast<std::size_t>(save.time_saved.kind) & 3];
    record["time_played"] = float_json(save.time_played);
    record["log_text"] = save.log_text;
    record["log_categories"] = map_json(save.log_categories);
    record["left_actors"] = list_json(save.left_actors);
    record["right_actors"] = list_json(save.right_actors);
    record["center_actors"] = list_json(save.center_actors);
    record["flipped_actors"] = list_json(save.flipped_actors);
    record["remaining_conversations"] = list_json(save.remaining_conversations);
    record["Nodes_to_Execute_on_Load"] = list_json(save.Nodes_to_Execute_on_Load);
    record["saved_numbered_stats"] = map_json(save.saved_numbered_stats);
    record["saved_boolean_stats"] = map_json(save.saved_boolean_stats);
    record["saved_string_stats"] = map_json(save.saved_string_stats);
    record["saved_items"] = list_json(save.saved_items);
    out.push_back(std::move(record));
  }
  return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The top level must be an array, and an empty one gives an empty list. One bad record fails the
// whole call, so no partial list is returned.
std::vector<SaveFile> saves_from_json(std::string_view json_text, std::string_view source_name) {
  Json document;
  try {
    document = parse_json_unique_keys<Json>(json_text);
  } catch (const DuplicateKeyError& e) {
    throw FormatError(fmt::format("{}: {}", source_name, e.what()));
  } catch (const Json::exception& e) {  // parse_error, or out_of_range for a huge number
    throw FormatError(fmt::format("{}: not valid JSON: {}", source_name, e.what()));
  }
  const JsonReader reader(source_name);
  if (!document.is_array()) reader.fail("(top)", "expected an array of saves");
  std::vector<SaveFile> saves;
  saves.reserve(document.size());
  for (std::size_t i = 0; i < document.size(); ++i) saves.push_back(reader.record(document[i], fmt::format("[{}]", i)));
  return saves;
}

}  // namespace cadence::formats
