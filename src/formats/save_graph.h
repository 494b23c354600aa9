// The object graph of a save file as read from its bytes, before it is made into save records: every
// object by index, class metadata, and ids. Internal to src/formats.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cadence::formats::nrbf {

// One value in a member or an array slot.
struct Value {
  enum Kind : std::uint8_t { Null, NullRun, Primitive, Reference, Inline } kind = Null;
  std::uint8_t primitive = 0;  // PrimitiveType of a Primitive
  std::int64_t bits = 0;       // the primitive's bits, the referred id, the inline object's index, or the run's length
};

struct ClassInfo {
  std::string_view name;
  std::vector<std::string_view> members;
  std::vector<std::uint8_t> types;       // BinaryType per member; Object when the record gives none
  std::vector<std::uint8_t> primitives;  // PrimitiveType of Primitive and PrimitiveArray members
};

struct GraphObject {
  enum Kind : std::uint8_t { ClassObject, StringObject, ArrayObject, PrimitiveArrayObject } kind = ClassObject;
  std::size_t offset = 0;     // where its record starts, for messages
  std::uint32_t info = 0;     // ClassInfo index of a class
  std::string_view text;      // a string's bytes
  std::int64_t length = 0;    // an array's element count
  std::vector<Value> values;  // a class's members in order, or an array's elements (null runs kept as runs)
};

struct SaveGraph {
  std::int32_t root = 0;
  std::vector<GraphObject> objects;
  std::vector<ClassInfo> infos;
  std::unordered_map<std::int32_t, std::uint32_t> by_id;

  // The object a value stands for: an inline one or the one its reference names; null for a null.
  const GraphObject* target(const Value& value, std::string_view what) const;
  const GraphObject* object_by_id(std::int32_t id) const;
};

// Reads the records of a save file into its graph. The bytes are untrusted: anything damaged throws
// FormatError saying what and where. The graph refers into `bytes`, which must outlive it.
SaveGraph read_save_graph(std::string_view bytes);

}  // namespace cadence::formats::nrbf
