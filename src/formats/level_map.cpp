/*
 * Converts a level between its model and compact JSON text, checking values in both directions.
 * Writing builds the text by hand in a fixed key order and refuses block kinds and floats that
 * could not be read back. Reading parses the whole document first, then walks blocks and their
 * enemies, carrying a path such as blockList[3].enemys[0] so that an error names the exact place.
 * Absent and null members are treated alike and leave the model's defaults.
 */
#include "formats/level_map.h"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/format_error.h"

namespace cadence::formats {

namespace {

// A name's place is its block kind's number, so 4 gives "GR"; the order must stay in step with the
// enum.
constexpr std::array<std::string_view, block_type_count> type_names = {
    "DK", "DS1", "DS2", "DSK", "GR", "KI", "PO1", "PO2", "PO3",
    "PO4", "SK", "SN", "HA", "DH", "MStart", "Empty", "End", "SN1",
};

// NaN and infinity would print as bare words and spoil the JSON. For the rest, "{}" prints the
// shortest digits that read back as the same float, so 0.1f becomes 0.1.
void append_float(std::string& out, float value, std::string_view what) {
  if (!std::isfinite(value)) throw FormatError(fmt::format("level map: {} is {}, which JSON cannot hold", what, value));
  fmt::format_to(std::back_inserter(out), "{}", value);
}

void append_vector(std::string& out, std::string_view name, const MapVector3& v, std::string_view where) {
  fmt::format_to(std::back_inserter(out), "\"{}\":{{\"x\":", name);
  append_float(out, v.x, fmt::format("{}.{}.x", where, name));
  out += ",\"y\":";
  append_float(out, v.y, fmt::format("{}.{}.y", where, name));
  out += ",\"z\":";
  append_float(out, v.z, fmt::format("{}.{}.z", where, name));
  out += '}';
}

// Being noreturn, it lets callers use a value straight after the check that guards it.
[[noreturn]] void fail(std::string_view source, const std::string& path, std::string_view message) {
  throw FormatError(fmt::format("{}: {}: {}", source, path, message));
}

// Null stands for both a missing member and a JSON null, so callers need one test. They check that
// the value is an object first, since find on another kind simply finds nothing.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

float read_float(const nlohmann::json& value, std::string_view source, const std::string& path) {
  if (!value.is_number()) fail(source, path, fmt::format("expected a number, not {}", value.type_name()));
  const double d = value.get<double>();
  // The bound lies halfway between the largest float, 0x1.fffffep127, and 2^128. Doubles below it
  // round to a finite float; from the bound upwards the cast would round to infinity.
  if (!std::isfinite(d) || std::fabs(d) >= 0x1.ffffffp127)
    fail(source, path, "number out of range for a float");
  return static_cast<float>(d);
}

MapVector3 read_vector(const nlohmann::json& object, const char* name, std::string_view source, const std::string& path) {
  MapVector3 v;
  const nlohmann::json* value = member(object, name);
  if (value == nullptr) return v;
  const std::string here = path + "." + name;
  if (!value->is_object()) fail(source, here, "expected an object with x, y, z");
  // Each axis is optional by itself: {"x":2} sets x and leaves y and z at their defaults.
  if (const auto* x = member(*value, "x")) v.x = read_float(*x, source, here + ".x");
  if (const auto* y = member(*value, "y")) v.y = read_float(*y, source, here + ".y");
  if (const auto* z = member(*value, "z")) v.z = read_float(*z, source, here + ".z");
  return v;
}

}  // namespace

std::string_view block_type_name(BlockModel::Type type) {
  const int value = static_cast<int>(type);
  return value >= 0 && value < block_type_count ? type_names[static_cast<std::size_t>(value)] : std::string_view();
}

std::optional<BlockModel::Type> block_type_from_value(std::int64_t value) {
  if (value < 0 || value >= block_type_count) return std::nullopt;
  return static_cast<BlockModel::Type>(value);
}

// Unsigned values are compared at full width: 4294967296 is refused here, whereas narrowing it to
// int first would turn it into kind 0.
std::optional<BlockModel::Type> block_type_from_value(std::uint64_t value) {
  if (value >= block_type_count) return std::nullopt;
  return static_cast<BlockModel::Type>(value);
}

std::string write_level(const LevelModel& level) {
  std::string out = "{\"blockList\":[";
  for (std::size_t i = 0; i < level.blockList.size(); ++i) {
    const BlockModel& block = level.blockList[i];
    const int kind = static_cast<int>(block.type);
    // The model may hold a number outside the enum's range, which read_level would reject, so the
    // write stops before any text is returned.
    if (!block_type_from_value(static_cast<std::int64_t>(kind)))
      throw FormatError(fmt::format("level map: blockList[{}].type {} is not a block kind", i, kind));
    if (i != 0) out += ',';
    fmt::format_to(std::back_inserter(out), "{{\"type\":{},\"enemys\":[", kind);
    for (std::size_t j = 0; j < block.enemys.size(); ++j) {
      const std::string where = fmt::format("blockList[{}].enemys[{}]", i, j);
      if (j != 0) out += ',';
      out += '{';
      append_vector(out, "position", block.enemys[j].position, where);
      out += ',';
      append_vector(out, "rotation", block.enemys[j].rotation, where);
      out += ',';
      append_vector(out, "scale", block.enemys[j].scale, where);
      out += '}';
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

LevelModel read_level(std::string_view json_text, std::string_view source_name) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(json_text);
  } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for a huge number
    throw FormatError(fmt::format("{}: not valid JSON: {}", source_name, e.what()));
  }
  if (!document.is_object()) fail(source_name, "(top)", "expected an object with \"blockList\"");
  LevelModel level;
  const nlohmann::json* blocks = member(document, "blockList");
  // A document without blockList is an empty level, not an error.
  if (blocks == nullptr) return level;
  if (!blocks->is_array()) fail(source_name, "blockList", "expected an array");
  level.blockList.reserve(blocks->size());
  for (std::size_t i = 0; i < blocks->size(); ++i) {
    const nlohmann::json& block = (*blocks)[i];
    const std::string path = fmt::format("blockList[{}]", i);
    if (!block.is_object()) fail(source_name, path, "expected an object");
    BlockModel& model = level.blockList.emplace_back();
    if (const auto* type = member(block, "type")) {
      // The test goes by how the number is written: 3 passes, while 3.0 is a floating-point value
      // and is refused.
      if (!type->is_number_integer()) fail(source_name, path + ".type", "expected an integer block kind");
      // The parser stores non-negative integers as unsigned and negative ones as signed. Picking
      // the overload to match keeps huge values from wrapping and lets -1 reach the check for
      // negatives.
      const auto kind = type->is_number_unsigned() ? block_type_from_value(type->get<std::uint64_t>())
                                                    : block_type_from_value(type->get<std::int64_t>());
      if (!kind) fail(source_name, path + ".type", fmt::format("{} is not a block kind (0 to {})", type->dump(), block_type_count - 1));
      model.type = *kind;
    }
    const nlohmann::json* enemies = member(block, "enemys");
    // The block is already in the list, so one without enemies keeps its place and its kind.
    if (enemies == nullptr) continue;
    if (!enemies->is_array()) fail(source_name, path + ".enemys", "expected an array");
    model.enemys.reserve(enemies->size());
    for (std::size_t j = 0; j < enemies->size(); ++j) {
      const nlohmann::json& enemy = (*enemies)[j];
      const std::string where = fmt::format("{}.enemys[{}]", path, j);
      if (!enemy.is_object()) fail(source_name, where, "expected an object");
      // Braces evaluate from left to right, so when several vectors are bad the error names
      // position before rotation and scale.
      model.enemys.push_back({read_vector(enemy, "position", source_name, where),
                              read_vector(enemy, "rotation", source_name, where),
                              read_vector(enemy, "scale", source_name, where)});
    }
  }
  return level;
}

}  // namespace cadence::formats
