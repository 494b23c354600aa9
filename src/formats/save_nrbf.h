// The vocabulary of the .NET binary object graph (MS-NRBF) and the runtime's type names, shared by the
// save file's writer and reader. Internal to src/formats.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "formats/save_file.h"

namespace cadence::formats::nrbf {

static_assert(std::endian::native == std::endian::little, "the save file is little-endian, and so must the host be");

enum Record : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

// BinaryArray shapes; the "Offset" ones carry lower bounds.
enum ArrayShape : std::uint8_t { SingleShape = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3, JaggedOffset = 4, RectangularOffset = 5 };

// Type names, as the runtime spells them.
inline const std::string mscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string string_arg = "[System.String, " + mscorlib + "]";
inline const std::string list_of_strings = "System.Collections.Generic.List`1[" + string_arg + "]";
inline const std::string string_comparer = "System.Collections.Generic.GenericEqualityComparer`1[" + string_arg + "]";

// The three kinds of map a record holds: string to string, to float, to bool.
enum class MapKind { Strings, Floats, Bools };

inline std::string map_value_arg(MapKind kind) {
  switch (kind) {
    case MapKind::Strings: return string_arg;
    case MapKind::Floats: return "[System.Single, " + mscorlib + "]";
    case MapKind::Bools: return "[System.Boolean, " + mscorlib + "]";
  }
  return {};
}
inline std::string dictionary_name(MapKind kind) {
  return "System.Collections.Generic.Dictionary`2[" + string_arg + "," + map_value_arg(kind) + "]";
}
inline std::string pair_name(MapKind kind) {
  return "System.Collections.Generic.KeyValuePair`2[" + string_arg + "," + map_value_arg(kind) + "]";
}
inline std::string record_list_name() {
  return fmt::format("System.Collections.Generic.List`1[[{}, {}]]", save_record_type_name, save_assembly_name);
}

// The tick bits of a DateTime; the top two name its clock.
inline constexpr std::int64_t ticks_mask = 0x3FFFFFFFFFFFFFFF;

}  // namespace cadence::formats::nrbf
