// Level map files of the map tool: a row of blocks, one per beat, each of a designer's block kind
// with its enemies; written as compact JSON with members in field order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadence::formats {

// Three floats (x, y, z).
struct MapVector3 {
  float x = 0;
  float y = 0;
  float z = 0;
  bool operator==(const MapVector3&) const = default;
};

// One enemy placed on a block.
struct EnemyModel {
  MapVector3 position;
  MapVector3 rotation;
  MapVector3 scale;
  bool operator==(const EnemyModel&) const = default;
};

// One block of a level.
struct BlockModel {
  // The designers' block kinds; the value is also the index of the block's template.
  enum class Type : int {
    DK = 0, DS1 = 1, DS2 = 2, DSK = 3, GR = 4, KI = 5, PO1 = 6, PO2 = 7, PO3 = 8,
    PO4 = 9, SK = 10, SN = 11, HA = 12, DH = 13, MStart = 14, Empty = 15, End = 16, SN1 = 17,
  };
  Type type = Type::DK;
  std::vector<EnemyModel> enemys;
  bool operator==(const BlockModel&) const = default;
};

// A whole map: the blocks in order, 9 units apart.
struct LevelModel {
  std::vector<BlockModel> blockList;
  bool operator==(const LevelModel&) const = default;
};

// Number of block kinds (values 0 to block_type_count - 1).
inline constexpr int block_type_count = 18;

// The short code of a kind ("MStart"); empty for a value outside the kinds.
std::string_view block_type_name(BlockModel::Type type);

// The kind of an integer value, if there is one.
std::optional<BlockModel::Type> block_type_from_value(std::int64_t value);
std::optional<BlockModel::Type> block_type_from_value(std::uint64_t value);

// The map as JSON with no whitespace and members in field order; throws FormatError for a kind
// outside the list or a coordinate that JSON cannot hold (infinite or not a number).
std::string write_level(const LevelModel& level);

// Reads a map (any whitespace); missing members keep their defaults, unknown ones are ignored.
// Throws FormatError naming source_name and the member for malformed JSON, wrong types,
// unknown kinds and coordinates out of a float's range.
LevelModel read_level(std::string_view json_text, std::string_view source_name);

}  // namespace cadence::formats
