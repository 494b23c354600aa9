/*
 * Turns a list of save records into a .NET binary object graph and back, and converts between tick
 * counts and calendar text. Writing goes breadth first: an object gets its id when something first
 * refers to it, waits in a queue, and is written when its turn comes. Reading takes two passes,
 * because references may point forward: GraphReader parses the bytes into a flat table of objects,
 * then RecordReader starts at the root id and checks types and member names while it builds the
 * records. The graph holds views into the input bytes, so those bytes must outlive both readers,
 * while the finished records own their strings.
 */
#include "formats/save_file.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "formats/file_io.h"
#include "formats/format_error.h"
#include "formats/utf8.h"

namespace cadence::formats {

// Both directions copy integers and floats as raw host bytes, without swapping.
static_assert(std::endian::native == std::endian::little, "the save file is little-endian, and so must the host be");

namespace {

// ---- The binary format's vocabulary -------------------------------------------------------

enum Record : std::uint8_t {
  // These numbers are the bytes that open the records in the file, so they cannot be renumbered.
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

// Tells how a member or array element is declared. Some kinds are followed by more data: Primitive
// and PrimitiveArray by a primitive type byte, SystemClass by a type name, Class by a type name
// and a library id.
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

// These too are file bytes, and the gap at 4 must stay. The enums here are unscoped, so their
// enumerators share one namespace and a new name must not clash with another enum's.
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

// ---- Type names, as the runtime spells them -------------------------------------------------

const std::string mscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The names below are built from one another while the program starts, in order of definition, so
// each must stay after the strings it uses.
const std::string string_arg = "[System.String, " + mscorlib + "]";
const std::string list_of_strings = "System.Collections.Generic.List`1[" + string_arg + "]";
const std::string string_comparer = "System.Collections.Generic.GenericEqualityComparer`1[" + string_arg + "]";

// The three kinds of map a record holds: string to string, to float, to bool.
enum class MapKind { Strings, Floats, Bools };

std::string map_value_arg(MapKind kind) {
  switch (kind) {
    case MapKind::Strings: return string_arg;
    case MapKind::Floats: return "[System.Single, " + mscorlib + "]";
    case MapKind::Bools: return "[System.Boolean, " + mscorlib + "]";
  }
  // Reached only by a value outside the enum.
  return {};
}
std::string dictionary_name(MapKind kind) {
  return "System.Collections.Generic.Dictionary`2[" + string_arg + "," + map_value_arg(kind) + "]";
}
std::string pair_name(MapKind kind) {
  return "System.Collections.Generic.KeyValuePair`2[" + string_arg + "," + map_value_arg(kind) + "]";
}
// The inner brackets hold the type name together with its assembly. RecordReader::read compares
// only the part before the assembly name.
std::string record_list_name() {
  return fmt::format("System.Collections.Generic.List`1[[{}, {}]]", save_record_type_name, save_assembly_name);
}

// The low 62 bits of a stored date are its ticks; the top two hold the DateTimeKind.
constexpr std::int64_t ticks_mask = 0x3FFFFFFFFFFFFFFF;

// ---- Writing ----------------------------------------------------------------------------------

// The capacity a List<T> has after n Adds: none, then 4, doubling.
std::int32_t list_capacity(std::size_t n) {
  // An empty list has capacity 0, not 4. For example 3 entries give 4, and 5 entries give 8.
  // Counts are capped at max_entries (2^28), so the power of two still fits an int32.
  if (n == 0) return 0;
  return static_cast<std::int32_t>(std::max<std::size_t>(4, std::bit_ceil(n)));
}

// The bucket count of a Dictionary made from n entries: the runtime's smallest table prime >= n
// (past the table, the first odd prime >= n not one more than a multiple of 101).
std::int32_t dictionary_buckets(std::size_t n) {
  // Must stay sorted, since the first entry that is large enough wins: 4 entries give 7, and 108
  // give 131.
  static constexpr std::int32_t primes[] = {
      3,      7,      11,     17,     23,     29,     37,      47,      59,      71,      89,      107,
      131,    163,    197,    239,    293,    353,    431,     521,     631,     761,     919,     1103,
      1327,   1597,   1931,   2333,   2801,   3371,   4049,    4861,    5839,    7013,    8419,    10103,
      12143,  14591,  17519,  21023,  25229,  30293,  36353,   43627,   52361,   62851,   75431,   90523,
      108631, 130363, 156437, 187751, 225307, 270371, 324449,  389357,  467237,  560689,  672827,  807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  if (n == 0) return 0;
  for (std::int32_t p : primes)
    if (static_cast<std::size_t>(p) >= n) return p;
  // Setting the low bit makes an even n odd, and steps of 2 then skip the even numbers. Trial
  // division up to the square root is enough to prove a candidate prime.
  for (std::size_t candidate = n | 1;; candidate += 2) {
    bool prime = true;
    for (std::size_t d = 3; d * d <= candidate && prime; d += 2) prime = candidate % d != 0;
    if (prime && (candidate - 1) % 101 != 0) return static_cast<std::int32_t>(candidate);
  }
}

// Largest number of entries one list or map may have: far beyond any story, well inside int32.
constexpr std::size_t max_entries = std::size_t{1} << 28;

// Serves for one call of write: the ids, the metadata ids and the queue carry on from whatever was
// written before, and the output is moved out at the end. The queue holds plain pointers into the
// caller's saves, which must not move or change until write returns.
class Writer {
 public:
  // Writes the header, the library, the root list and its array, then drains the queue. With one
  // save the root is id 1, the library 2, the array 3 and the record 4; the record's scene,
  // conversation and log strings take 5 to 7, and its first map takes 8.
  std::string write(const std::vector<SaveFile>& saves) {
    // Counts are checked before they are cast to int32 for the file.
    check_count(saves.size(), "the list of saves");
    out_.reserve(4096);
    const std::int32_t root = next_id();
    library_ = next_id();
    put_u8(SerializedStreamHeader);
    // The header names the root by id, then gives a header id of -1 and the version, 1 and 0.
    // GraphReader::read refuses other version numbers but ignores the header id.
    put_i32(root);
    put_i32(-1);
    put_i32(1);
    put_i32(0);
    put_u8(BinaryLibrary);
    put_i32(library_);
    put_string(save_assembly_name);

    const std::string list_name = record_list_name();
    // The root is the only list of records, so its description is written directly, without
    // put_class and a remembered metadata id.
    put_u8(SystemClassWithMembersAndTypes);
    put_i32(root);
    put_string(list_name);
    put_i32(3);
    put_string("_items");
    put_string("_size");
    put_string("_version");
    // A class description has a fixed order: member names, then one type byte per member, then the
    // extra data of those members that need it. Here that is the array's type name and library for
    // _items, and Int32 for the two numbers.
    put_u8(Class);
    put_u8(Primitive);
    put_u8(Primitive);
    put_string(fmt::format("{}[]", save_record_type_name));
    put_i32(library_);
    put_u8(Int32);
    put_u8(Int32);
    const std::int32_t array = next_id();
    put_reference(array);
    // Both _size and _version are the count, as for a list filled by that many Adds.
    put_i32(static_cast<std::int32_t>(saves.size()));
    put_i32(static_cast<std::int32_t>(saves.size()));

    // The runtime writes an object when it reaches it in a queue of the objects referred to so far.
    write_record_array(array, saves);
    // The write functions below add to the queue while it is drained. The entry is therefore
    // copied before pop_front, which would leave a reference to it dangling.
    while (!queue_.empty()) {
      const Pending next = queue_.front();
      queue_.pop_front();
      switch (next.kind) {
        // The casts trust the kind: whoever calls schedule must pair a kind with a pointer to
        // exactly the type cast to here.
        case Pending::Record: write_record(next.id, *static_cast<const SaveFile*>(next.data)); break;
        case Pending::List: write_list(next.id, *static_cast<const std::vector<std::string>*>(next.data)); break;
        case Pending::Items: write_items(next.id, *static_cast<const std::vector<std::string>*>(next.data)); break;
        case Pending::Comparer: write_comparer(next.id); break;
        case Pending::StringMap: write_map(next.id, *static_cast<const SavedMap<std::string>*>(next.data)); break;
        case Pending::FloatMap: write_map(next.id, *static_cast<const SavedMap<float>*>(next.data)); break;
        case Pending::BoolMap: write_map(next.id, *static_cast<const SavedMap<bool>*>(next.data)); break;
        case Pending::StringPairs: write_pairs(next.id, *static_cast<const SavedMap<std::string>*>(next.data)); break;
        case Pending::FloatPairs: write_pairs(next.id, *static_cast<const SavedMap<float>*>(next.data)); break;
        case Pending::BoolPairs: write_pairs(next.id, *static_cast<const SavedMap<bool>*>(next.data)); break;
      }
    }
    put_u8(MessageEnd);
    return std::move(out_);
  }

 private:
  // An object that has an id but is not written yet. The data is borrowed, and is null for a
  // comparer, which has no content.
  struct Pending {
    enum Kind { Record, List, Items, Comparer, StringMap, FloatMap, BoolMap, StringPairs, FloatPairs, BoolPairs } kind;
    std::int32_t id;
    const void* data;
  };

  // These overloads derive the map kind from the pointer's static type; the pointer itself is not
  // used.
  static MapKind kind_of(const SavedMap<std::string>*) { return MapKind::Strings; }
  static MapKind kind_of(const SavedMap<float>*) { return MapKind::Floats; }
  static MapKind kind_of(const SavedMap<bool>*) { return MapKind::Bools; }

  static void check_count(std::size_t n, std::string_view what) {
    if (n > max_entries) throw FormatError(fmt::format("save file: {} has {} entries, more than a save may hold", what, n));
  }

  // Counts up before returning, so the first id is 1. That leaves 0 free to mean "not written yet"
  // in the metadata, comparer and empty array fields.
  std::int32_t next_id() { return ++last_id_; }

  void put_u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void put_i32(std::int32_t v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  void put_i64(std::int64_t v) { out_.append(reinterpret_cast<const char*>(&v), 8); }
  void put_f32(float v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  // The length goes first in groups of 7 bits, lowest group first, with the high bit set on each
  // byte that has another after it. A length of 300 becomes 0xAC 0x02: 300 & 0x7F is 0x2C, plus
  // the 0x80 flag, and 300 >> 7 is 2.
  void put_bytes(std::string_view bytes) {
    auto n = static_cast<std::uint32_t>(bytes.size());
    while (n >= 0x80) {
      put_u8(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    put_u8(static_cast<std::uint8_t>(n));
    out_.append(bytes);
  }
  // The length prefix counts the bytes that come out of utf8::sanitized, which may differ from the
  // size of the text passed in.
  void put_string(std::string_view text) { put_bytes(utf8::sanitized(text)); }
  void put_reference(std::int32_t id) {
    put_u8(MemberReference);
    put_i32(id);
  }
  // Strings are written where they are used and take their id at that moment. Equal texts are not
  // shared; each gets an object of its own.
  void put_string_object(std::string_view text) {
    put_u8(BinaryObjectString);
    put_i32(next_id());
    put_string(text);
  }
  // Picks the shortest of the three null records: 1 byte for one null, 2 bytes for up to 255, 5
  // bytes beyond. A list of 5 strings with capacity 8 ends in the bytes 13 and 3. For 0 nothing is
  // written, since the reader refuses an empty run.
  void put_nulls(std::int32_t n) {
    if (n == 1) {
      put_u8(ObjectNull);
    } else if (n > 1 && n < 256) {
      put_u8(ObjectNullMultiple256);
      put_u8(static_cast<std::uint8_t>(n));
    } else if (n >= 256) {
      put_u8(ObjectNullMultiple);
      put_i32(n);
    }
  }
  // The class header: a ClassWithId pointing at earlier metadata, or the full metadata the
  // first time (`metadata` then learns this object's id).
  template <class Describe>
  void put_class(std::int32_t id, std::int32_t& metadata, Describe describe) {
    // A metadata id of 0 means the class has not been described yet. For pairs the stored id is
    // negative, so the test must be for nonzero, not for positive.
    if (metadata != 0) {
      put_u8(ClassWithId);
      put_i32(id);
      put_i32(metadata);
      return;
    }
    // The describe callback has to write the whole header itself, including the record type byte
    // and the object's id.
    metadata = id;
    describe();
  }
  // Reserves the id now and writes the object later, which is what lets a reference come before
  // its target in the file.
  std::int32_t schedule(Pending::Kind kind, const void* data) {
    const std::int32_t id = next_id();
    queue_.push_back({kind, id, data});
    return id;
  }

  // The array is as long as the list's capacity, not its size. The slots past the last save are
  // filled with nulls so that the reader finds exactly as many elements as the length promises.
  void write_record_array(std::int32_t id, const std::vector<SaveFile>& saves) {
    const std::int32_t capacity = list_capacity(saves.size());
    put_u8(BinaryArray);
    put_i32(id);
    put_u8(SingleShape);
    put_i32(1);
    put_i32(capacity);
    put_u8(Class);
    put_string(save_record_type_name);
    put_i32(library_);
    for (const SaveFile& save : saves) put_reference(schedule(Pending::Record, &save));
    put_nulls(capacity - static_cast<std::int32_t>(saves.size()));
  }

  // Writes the class header, then the values in the order of the names. Numbers go in raw without
  // a record byte, strings as objects in place, and lists and maps as references to queued
  // objects.
  void write_record(std::int32_t id, const SaveFile& save) {
    put_class(id, record_metadata_, [&] {
      put_u8(ClassWithMembersAndTypes);
      put_i32(id);
      put_string(save_record_type_name);
      // This order is repeated by the type bytes, by the extra type data and by the values written
      // after the header. Adding or moving a member means changing all of them, and the count of
      // 17, together with the known names in RecordReader::read_record.
      static const char* const names[] = {
          "current_scene",  "current_conv",  "current_conv_node",  "time_saved",     "time_played",
          "log_text",       "log_categories", "left_actors",       "right_actors",   "center_actors",
          "flipped_actors", "remaining_conversations", "Nodes_to_Execute_on_Load", "saved_numbered_stats",
          "saved_boolean_stats", "saved_string_stats", "saved_items"};
      put_i32(17);
      for (const char* name : names) put_string(name);
      // Two strings, three primitives, one string and eleven collections, matching the 17 names.
      const std::uint8_t types[] = {String, String, Primitive, Primitive, Primitive, String, SystemClass, SystemClass,
                                    SystemClass, SystemClass, SystemClass, SystemClass, SystemClass, SystemClass,
                                    SystemClass, SystemClass, SystemClass};
      for (std::uint8_t type : types) put_u8(type);
      // Extra data follows only for the primitives and the collections, since strings have none:
      // the three primitive codes belong to current_conv_node, time_saved and time_played, and the
      // eleven type names after them to log_categories and onward.
      put_u8(Int32);
      put_u8(DateTime);
      put_u8(Single);
      put_string(dictionary_name(MapKind::Strings));
      for (int i = 0; i < 6; ++i) put_string(list_of_strings);
      put_string(dictionary_name(MapKind::Floats));
      put_string(dictionary_name(MapKind::Bools));
      put_string(dictionary_name(MapKind::Strings));
      put_string(list_of_strings);
      // The library id closes the header; only the record types without "System" in their names
      // carry one.
      put_i32(library_);
    });
    // A negative or oversized tick count would spill into the two bits that the kind takes below.
    if (save.time_saved.ticks < 0 || save.time_saved.ticks > save_time_max_ticks)
      throw FormatError(fmt::format("save file: time_saved has {} ticks, outside a date's range", save.time_saved.ticks));
    put_string_object(save.current_scene);
    put_string_object(save.current_conv);
    put_i32(save.current_conv_node);
    // Packs the kind into bits 62 and 63 above the ticks; read_record takes them apart again.
    put_i64(save.time_saved.ticks | (static_cast<std::int64_t>(save.time_saved.kind) << 62));
    put_f32(save.time_played);
    put_string_object(save.log_text);
    // The order of these calls also fixes the order in which the collections are queued and so
    // written.
    put_reference(map_reference(save.log_categories, Pending::StringMap, "log_categories"));
    put_reference(list_reference(save.left_actors, "left_actors"));
    put_reference(list_reference(save.right_actors, "right_actors"));
    put_reference(list_reference(save.center_actors, "center_actors"));
    put_reference(list_reference(save.flipped_actors, "flipped_actors"));
    put_reference(list_reference(save.remaining_conversations, "remaining_conversations"));
    put_reference(list_reference(save.Nodes_to_Execute_on_Load, "Nodes_to_Execute_on_Load"));
    put_reference(map_reference(save.saved_numbered_stats, Pending::FloatMap, "saved_numbered_stats"));
    put_reference(map_reference(save.saved_boolean_stats, Pending::BoolMap, "saved_boolean_stats"));
    put_reference(map_reference(save.saved_string_stats, Pending::StringMap, "saved_string_stats"));
    put_reference(list_reference(save.saved_items, "saved_items"));
  }

  // An empty list still gets an object of its own; only its items array is shared.
  std::int32_t list_reference(const std::vector<std::string>& list, std::string_view what) {
    check_count(list.size(), what);
    return schedule(Pending::List, &list);
  }

  // Repeated keys are refused here because RecordReader::map would refuse the resulting file. The
  // set holds views of the keys, so checking copies no strings.
  template <class Value>
  std::int32_t map_reference(const SavedMap<Value>& map, Pending::Kind kind, std::string_view what) {
    check_count(map.size(), what);
    std::unordered_set<std::string_view> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
      if (!keys.insert(entry.first).second)
        throw FormatError(fmt::format("save file: {} holds the key \"{}\" twice", what, entry.first));
    return schedule(kind, &map);
  }

  // Writes only the list's three members. The strings go into a separate array object, queued
  // here.
  void write_list(std::int32_t id, const std::vector<std::string>& list) {
    put_class(id, list_metadata_, [&] {
      put_u8(SystemClassWithMembersAndTypes);
      put_i32(id);
      put_string(list_of_strings);
      put_i32(3);
      put_string("_items");
      put_string("_size");
      put_string("_version");
      put_u8(StringArray);
      put_u8(Primitive);
      put_u8(Primitive);
      put_u8(Int32);
      put_u8(Int32);
    });
    // Every empty list shares the runtime's one empty array.
    std::int32_t items = 0;
    if (!list.empty()) {
      items = schedule(Pending::Items, &list);
    } else {
      // The first empty list queues the array and later ones reuse its id. The list pointer passed
      // along only gives write_items a size of 0, which yields an array of length 0.
      if (empty_items_ == 0) empty_items_ = schedule(Pending::Items, &list);
      items = empty_items_;
    }
    put_reference(items);
    // The size, then the version, again both equal to the count.
    put_i32(static_cast<std::int32_t>(list.size()));
    put_i32(static_cast<std::int32_t>(list.size()));
  }

  // The string objects stand directly in the array, followed by nulls for the unused capacity.
  void write_items(std::int32_t id, const std::vector<std::string>& list) {
    const std::int32_t capacity = list_capacity(list.size());
    put_u8(ArraySingleString);
    put_i32(id);
    put_i32(capacity);
    for (const std::string& item : list) put_string_object(item);
    put_nulls(capacity - static_cast<std::int32_t>(list.size()));
  }

  // A class with no members: after the count of 0 come no names, no types and no values. It is
  // written in full because comparer_ lets only one be queued.
  void write_comparer(std::int32_t id) {
    put_u8(SystemClassWithMembersAndTypes);
    put_i32(id);
    put_string(string_comparer);
    put_i32(0);
  }

  // A map is written as a count, a comparer, a bucket count and, unless it is empty, a reference
  // to an array of its pairs.
  template <class Value>
  void write_map(std::int32_t id, const SavedMap<Value>& map) {
    const MapKind kind = kind_of(&map);
    const bool has_pairs = !map.empty();
    // An empty map has three members and a filled one four, so each shape needs a description of
    // its own. If an empty map cited the four-member one, the reader would take the next record
    // for its missing KeyValuePairs.
    std::int32_t& metadata = map_metadata_[static_cast<int>(kind)][has_pairs ? 1 : 0];
    put_class(id, metadata, [&] {
      put_u8(SystemClassWithMembersAndTypes);
      put_i32(id);
      put_string(dictionary_name(kind));
      put_i32(has_pairs ? 4 : 3);
      put_string("Version");
      put_string("Comparer");
      put_string("HashSize");
      if (has_pairs) put_string("KeyValuePairs");
      // The type bytes come first for the three or four members, and then their extra data in the
      // same order, so has_pairs is tested once in each part.
      put_u8(Primitive);
      put_u8(SystemClass);
      put_u8(Primitive);
      if (has_pairs) put_u8(SystemClass);
      put_u8(Int32);
      put_string(string_comparer);
      put_u8(Int32);
      if (has_pairs) put_string(pair_name(kind) + "[]");
    });
    // The Version member is the number of entries, as if each had been added once.
    put_i32(static_cast<std::int32_t>(map.size()));
    // The maps of the whole file share one comparer, queued by the first map that is written.
    if (comparer_ == 0) comparer_ = schedule(Pending::Comparer, nullptr);
    put_reference(comparer_);
    // This is 0 for an empty map and otherwise a prime of at least the entry count; 4 entries give
    // 7.
    put_i32(dictionary_buckets(map.size()));
    if (has_pairs) {
      const auto pairs = kind == MapKind::Strings  ? Pending::StringPairs
                         : kind == MapKind::Floats ? Pending::FloatPairs
                                                   : Pending::BoolPairs;
      put_reference(schedule(pairs, &map));
    }
  }

  // Unlike a list's items, this array is exactly as long as the map and has no spare slots. It is
  // never queued for an empty map.
  template <class Value>
  void write_pairs(std::int32_t id, const SavedMap<Value>& map) {
    const MapKind kind = kind_of(&map);
    put_u8(BinaryArray);
    put_i32(id);
    put_u8(SingleShape);
    put_i32(1);
    put_i32(static_cast<std::int32_t>(map.size()));
    put_u8(SystemClass);
    put_string(pair_name(kind));
    std::int32_t& metadata = pair_metadata_[static_cast<int>(kind)];
    for (const auto& [key, value] : map) {
      // A pair is a value type: written in place, with an id of its own that nothing refers to.
      const std::int32_t pair = -next_id();
      // The negative id keeps pairs out of the reader's table of objects, which takes only
      // positive ids. Later pairs still cite the first pair's negative id as their metadata.
      put_class(pair, metadata, [&] {
        put_u8(SystemClassWithMembersAndTypes);
        put_i32(pair);
        put_string(pair_name(kind));
        put_i32(2);
        put_string("key");
        put_string("value");
        put_u8(String);
        // The type byte of the value ends the type bytes. A string needs nothing more, while a
        // float or a bool is followed by its primitive code.
        if constexpr (std::is_same_v<Value, std::string>) {
          put_u8(String);
        } else {
          put_u8(Primitive);
          put_u8(std::is_same_v<Value, float> ? Single : Boolean);
        }
      });
      put_string_object(key);
      if constexpr (std::is_same_v<Value, std::string>) {
        put_string_object(value);
      } else if constexpr (std::is_same_v<Value, float>) {
        put_f32(value);
      } else {
        // A bool takes one byte, 0 or 1.
        put_u8(value ? 1 : 0);
      }
    }
  }

  std::string out_;
  std::deque<Pending> queue_;
  // Last id handed out. Lists, maps, arrays, strings, pairs and the library all draw from this one
  // counter.
  std::int32_t last_id_ = 0;
  std::int32_t library_ = 0;
  // Id of the first object of its class, the one written with the full description; 0 until then.
  // The other metadata fields work the same way.
  std::int32_t record_metadata_ = 0;
  std::int32_t list_metadata_ = 0;
  // Indexed by MapKind, then by whether the map has pairs.
  std::int32_t map_metadata_[3][2] = {};
  std::int32_t pair_metadata_[3] = {};
  std::int32_t comparer_ = 0;
  // Id of the one zero-length string array; 0 until an empty list needs it.
  std::int32_t empty_items_ = 0;
};

// ---- Reading: the records into a graph of objects ---------------------------------------------

// One value in a member or an array slot.
struct Value {
  // NullRun occurs only among array elements. Inside Value, the name Primitive means this kind and
  // hides the BinaryType of the same name.
  enum Kind : std::uint8_t { Null, NullRun, Primitive, Reference, Inline } kind = Null;
  std::uint8_t primitive = 0;  // PrimitiveType of a Primitive
  std::int64_t bits = 0;       // the primitive's bits, the referred id, the inline object's index, or the run's length
};

// The names are views into the file's bytes. The three vectors run in parallel, one entry per
// member, and several objects can share one description.
struct ClassInfo {
  std::string_view name;
  std::vector<std::string_view> members;
  std::vector<std::uint8_t> types;       // BinaryType per member; Object when the record gives none
  std::vector<std::uint8_t> primitives;  // PrimitiveType of Primitive and PrimitiveArray members
};

// An array's values can be fewer than its length, because a run of nulls is one Value standing for
// many slots. Position in values is therefore not the element's index.
struct GraphObject {
  enum Kind : std::uint8_t { ClassObject, StringObject, ArrayObject, PrimitiveArrayObject } kind = ClassObject;
  std::size_t offset = 0;     // where its record starts, for messages
  std::uint32_t info = 0;     // ClassInfo index of a class
  std::string_view text;      // a string's bytes
  std::int64_t length = 0;    // an array's element count
  std::vector<Value> values;  // a class's members in order, or an array's elements (null runs kept as runs)
};

// Limits the recursion between read_object, read_array and read_value. What Writer produces stays
// shallow: a pair array at depth 0 holds pairs at 1, whose strings are at 2.
constexpr int max_depth = 64;

// Parses any object graph built from the records above, without knowing what a save looks like.
// Nothing is copied out of the input. The lookups are meant for after read has returned, since
// objects_ grows and moves during parsing.
class GraphReader {
 public:
  explicit GraphReader(std::string_view bytes) : in_(bytes) {}

  void read() {
    if (in_.empty()) fail("the file is empty");
    if (u8() != SerializedStreamHeader) fail("not a save file (no binary object graph header)");
    // The root's id is only noted here, as its object comes later in the file. RecordReader looks
    // it up afterwards.
    root_ = i32();
    i32();  // header id
    const std::int32_t major = i32();
    const std::int32_t minor = i32();
    if (major != 1 || minor != 0) fail(fmt::format("unsupported format version {}.{}", major, minor));
    while (true) {
      if (pos_ >= in_.size()) fail("the file ends before the end-of-graph record (truncated?)");
      // Messages should point at the start of the record, so its position is kept before the type
      // byte is read.
      const std::size_t at = pos_;
      const std::uint8_t type = u8();
      if (type == MessageEnd) break;
      if (type == BinaryLibrary) {
        read_library();
        continue;
      }
      if (!is_object_record(type)) fail_at(at, fmt::format("unexpected record type {}", type));
      read_object(type, at, 0);
    }
    // The end record has to be the last byte of the input.
    if (pos_ != in_.size()) fail(fmt::format("{} stray bytes after the end of the graph", in_.size() - pos_));
  }

  std::int32_t root() const { return root_; }
  const std::vector<GraphObject>& objects() const { return objects_; }
  const std::vector<ClassInfo>& infos() const { return infos_; }

  // The object a value stands for: an inline one or the one its reference names; null for a null.
  const GraphObject* target(const Value& value, std::string_view what) const {
    // An inline value holds an index into objects_, while a reference holds an id that must go
    // through by_id_. A run of nulls is refused here, so callers walking an array have to handle
    // runs first.
    if (value.kind == Value::Inline) return &objects_[static_cast<std::size_t>(value.bits)];
    if (value.kind == Value::Null) return nullptr;
    if (value.kind != Value::Reference) throw FormatError(fmt::format("save file: {}: expected an object", what));
    const auto it = by_id_.find(static_cast<std::int32_t>(value.bits));
    if (it == by_id_.end())
      throw FormatError(fmt::format("save file: {}: refers to object {}, which the file does not hold", what, value.bits));
    return &objects_[it->second];
  }
  // Returns null for an unknown id, where target would throw.
  const GraphObject* object_by_id(std::int32_t id) const {
    const auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : &objects_[it->second];
  }

 private:
  [[noreturn]] void fail_at(std::size_t at, std::string_view what) const {
    throw FormatError(fmt::format("save file: byte {}: {}", at, what));
  }
  [[noreturn]] void fail(std::string_view what) const { fail_at(pos_, what); }

  std::size_t left() const { return in_.size() - pos_; }
  // Compares with the bytes left instead of adding n to the position, so a huge n cannot overflow.
  void need(std::size_t n) const {
    if (left() < n) fail("the file ends inside a record (truncated?)");
  }
  std::uint8_t u8() {
    need(1);
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::int32_t i32() {
    need(4);
    std::int32_t v;
    std::memcpy(&v, in_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  // For counts and lengths; a negative one is refused before a caller casts it to an unsigned
  // size.
  std::int32_t count(std::string_view what) {
    const std::int32_t n = i32();
    if (n < 0) fail(fmt::format("negative {} {}", what, n));
    return n;
  }
  // Reads the length that put_bytes writes and returns a view of the bytes after it. 0xAC 0x02
  // gives 0x2C + (2 << 7) = 44 + 256 = 300.
  std::string_view text() {
    std::uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 35) fail("a string length runs past five bytes");
      const std::uint8_t b = u8();
      // The first four bytes supply 28 bits, so the fifth may add only 3 more, which keeps the
      // length within 31 bits.
      if (shift == 28 && b > 0x07) fail("a string length beyond 2 GiB");
      n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (n > left()) fail(fmt::format("a string of {} bytes where only {} are left (truncated?)", n, left()));
    const std::string_view s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }

  // The records that define an object. References, nulls, libraries and typed primitives are left
  // out, since they get no entry in objects_.
  static bool is_object_record(std::uint8_t type) {
    switch (type) {
      case ClassWithId: case SystemClassWithMembers: case ClassWithMembers: case SystemClassWithMembersAndTypes:
      case ClassWithMembersAndTypes: case BinaryObjectString: case BinaryArray: case ArraySinglePrimitive:
      case ArraySingleObject: case ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  void read_library() {
    // The type byte has already been read, so the record starts one byte back.
    const std::size_t at = pos_ - 1;
    const std::int32_t id = i32();
    // The library's name is skipped; only its id matters to later checks.
    text();
    if (!libraries_.insert(id).second) fail_at(at, fmt::format("library {} is named twice", id));
  }
  void check_library(std::int32_t id) const {
    if (!libraries_.count(id)) fail(fmt::format("refers to library {}, which the file has not named", id));
  }

  // Registers an object under its id; value types written in place may carry ids nothing uses.
  std::uint32_t add_object(GraphObject object, std::int32_t id, std::size_t at) {
    // Objects are added once their contents have been read, so inline children have lower indexes
    // than their parent. An object without a positive id can be reached only through its index, in
    // an Inline value.
    const auto index = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(std::move(object));
    if (id > 0 && !by_id_.emplace(id, index).second) fail_at(at, fmt::format("object {} appears twice", id));
    return index;
  }

  // Returns 0 for the types whose size depends on the value. It throws for an unknown code, so
  // some callers use it purely as a check.
  std::size_t primitive_size(std::uint8_t type) const {
    switch (type) {
      case Boolean: case Byte: case SByte: return 1;
      case Int16: case UInt16: return 2;
      case Int32: case UInt32: case Single: return 4;
      case Int64: case UInt64: case Double: case TimeSpan: case DateTime: return 8;
      case Char: case Decimal: return 0;  // variable
      default: fail(fmt::format("unknown primitive type {}", type));
    }
  }
  // The value has no type byte here; the caller already knows the type. Characters and decimals
  // are skipped over, leaving bits at 0.
  Value read_primitive(std::uint8_t type) {
    Value v;
    v.kind = Value::Primitive;
    v.primitive = type;
    const std::size_t size = primitive_size(type);
    if (type == Decimal) {
      text();
    } else if (type == Char) {
      need(1);
      const utf8::CodePoint c = utf8::decode(in_, pos_);
      if (!c.valid) fail("a character that is not UTF-8");
      pos_ += c.size;
    } else {
      need(size);
      // Fills only the low bytes and does not extend the sign: an Int32 of -1 is held as
      // 0xFFFFFFFF. Readers of bits must cast down to the real width, as RecordReader::int32 does.
      std::memcpy(&v.bits, in_.data() + pos_, size);
      pos_ += size;
    }
    return v;
  }

  // Reads the extra data that belongs to a type byte, checking that a primitive code is known and
  // that a library has been named. It hands the type back so that read_array can use the result
  // directly.
  std::uint8_t additional_type(std::uint8_t binary_type, std::uint8_t& primitive) {
    switch (binary_type) {
      case Primitive: case PrimitiveArray:
        primitive = u8();
        primitive_size(primitive);
        break;
      case SystemClass: text(); break;
      case Class:
        text();
        check_library(i32());
        break;
      case String: case Object: case ObjectArray: case StringArray: break;
      default: fail(fmt::format("unknown member type {}", binary_type));
    }
    return binary_type;
  }

  ClassInfo read_class_info(std::int32_t& id, bool with_types) {
    id = i32();
    ClassInfo info;
    info.name = text();
    const std::int32_t members = count("member count");
    // A name takes at least its length byte, so a larger count cannot be genuine. Checking first
    // keeps the reserve below from asking for memory on the word of a damaged count.
    if (static_cast<std::size_t>(members) > left()) fail("more members than the file has bytes");
    info.members.reserve(static_cast<std::size_t>(members));
    for (std::int32_t i = 0; i < members; ++i) info.members.push_back(text());
    // Without type data a member counts as Object, which makes read_object expect a full record
    // for its value.
    info.types.assign(static_cast<std::size_t>(members), Object);
    info.primitives.assign(static_cast<std::size_t>(members), 0);
    if (with_types) {
      need(static_cast<std::size_t>(members));
      // Two loops are needed because the type bytes stand together ahead of the extra data.
      for (std::int32_t i = 0; i < members; ++i) info.types[static_cast<std::size_t>(i)] = u8();
      for (std::int32_t i = 0; i < members; ++i)
        additional_type(info.types[static_cast<std::size_t>(i)], info.primitives[static_cast<std::size_t>(i)]);
    }
    return info;
  }

  // Reads the object record whose type byte has just been read.
  std::uint32_t read_object(std::uint8_t type, std::size_t at, int depth) {
    if (depth > max_depth) fail_at(at, "objects nested too deeply");
    GraphObject object;
    object.kind = GraphObject::ClassObject;
    object.offset = at;
    std::int32_t id = 0;
    switch (type) {
      case BinaryObjectString:
        object.kind = GraphObject::StringObject;
        id = i32();
        object.text = text();
        // Strings have no members, so they are complete at this point.
        return add_object(std::move(object), id, at);
      case ClassWithId: {
        id = i32();
        const std::int32_t metadata = i32();
        const auto it = info_by_id_.find(metadata);
        // The description must come earlier in the file, since without it the number of members to
        // read is unknown.
        if (it == info_by_id_.end()) fail_at(at, fmt::format("class metadata {} is not in the file before its use", metadata));
        object.info = it->second;
        break;
      }
      case SystemClassWithMembers: case ClassWithMembers: case SystemClassWithMembersAndTypes: case ClassWithMembersAndTypes: {
        const bool with_types = type == SystemClassWithMembersAndTypes || type == ClassWithMembersAndTypes;
        ClassInfo info = read_class_info(id, with_types);
        // The library id follows the whole member description, so it can be read only after
        // read_class_info.
        if (type == ClassWithMembers || type == ClassWithMembersAndTypes) check_library(i32());
        object.info = static_cast<std::uint32_t>(infos_.size());
        infos_.push_back(std::move(info));
        // Registered before the members are read, so that an object nested inside this one can
        // already cite its description. Ids of any sign are accepted, which the negative pair ids
        // depend on.
        info_by_id_[id] = object.info;
        break;
      }
      default:
        return read_array(type, at, depth);
    }
    // This reference is good only until the loop starts: reading a member can add to infos_ and
    // move its contents.
    const ClassInfo& info = infos_[object.info];
    const std::size_t members = info.members.size();
    object.values.reserve(members);
    for (std::size_t i = 0; i < members; ++i) {
      // infos_ may grow while members are read; copy what this member needs first.
      const std::uint8_t member_type = infos_[object.info].types[i];
      const std::uint8_t primitive = infos_[object.info].primitives[i];
      // A member declared as primitive is stored raw, with no record byte before it; the others
      // start with one.
      if (member_type == Primitive) {
        object.values.push_back(read_primitive(primitive));
      } else {
        object.values.push_back(read_value(depth + 1, false));
      }
    }
    return add_object(std::move(object), id, at);
  }

  // Handles the general array record and the three short one-dimensional forms, which differ in
  // what follows the id. Arrays of several dimensions are flattened to their total element count.
  std::uint32_t read_array(std::uint8_t type, std::size_t at, int depth) {
    GraphObject object;
    object.kind = GraphObject::ArrayObject;
    object.offset = at;
    const std::int32_t id = i32();
    std::uint8_t element_type = Object;
    std::uint8_t primitive = 0;
    if (type == BinaryArray) {
      const std::uint8_t shape = u8();
      if (shape > RectangularOffset) fail(fmt::format("unknown array shape {}", shape));
      const std::int32_t rank = i32();
      if (rank < 1 || rank > 32) fail(fmt::format("array rank {}", rank));
      std::int64_t total = 1;
      for (std::int32_t r = 0; r < rank; ++r) {
        // The running total is checked after each factor, so both operands stay below 2^31 and the
        // product fits 64 bits.
        total *= count("array length");
        if (total > std::numeric_limits<std::int32_t>::max()) fail("an array of more than 2^31 elements");
      }
      // Lower bounds are read only to move past them.
      if (shape == SingleOffset || shape == JaggedOffset || shape == RectangularOffset)
        for (std::int32_t r = 0; r < rank; ++r) i32();
      object.length = total;
      element_type = additional_type(u8(), primitive);
    } else {
      object.length = count("array length");
      if (type == ArraySinglePrimitive) {
        element_type = PrimitiveArray;  // marks the raw layout below
        primitive = u8();
        primitive_size(primitive);
      } else if (type == ArraySingleString) {
        element_type = String;
      }
    }

    // Such an object gets no values, and its own kind makes RecordReader refuse it where a list's
    // items or a map's pairs are expected.
    if (element_type == Primitive || type == ArraySinglePrimitive) {
      // Kept as raw bytes: nothing in a save reads a primitive array.
      object.kind = GraphObject::PrimitiveArrayObject;
      const std::size_t size = primitive_size(primitive);
      if (size != 0) {
        const auto bytes = static_cast<std::uint64_t>(object.length) * size;
        if (bytes > left()) fail("an array longer than the rest of the file (truncated?)");
        pos_ += static_cast<std::size_t>(bytes);
      } else {
        // Elements of varying size have to be read one by one to find where the array ends.
        for (std::int64_t i = 0; i < object.length; ++i) read_primitive(primitive);
      }
      return add_object(std::move(object), id, at);
    }

    // The length is only a claim of the file, so the reservation is capped by the bytes left. A
    // run of nulls can still cover more slots than that, using few values.
    object.values.reserve(static_cast<std::size_t>(std::min<std::int64_t>(object.length, static_cast<std::int64_t>(left()))));
    std::int64_t filled = 0;
    while (filled < object.length) {
      const Value v = read_value(depth + 1, true);
      // Counts slots, not records: with length 8, five strings and a run of 3 reach 8 exactly. A
      // run that steps past the length is refused rather than cut.
      filled += v.kind == Value::NullRun ? v.bits : 1;
      if (filled > object.length) fail("a run of nulls past the end of its array");
      object.values.push_back(v);
    }
    return add_object(std::move(object), id, at);
  }

  // Reads one value that starts with a record byte. It loops only because library records may
  // stand in front of the real value.
  Value read_value(int depth, bool in_array) {
    while (true) {
      const std::size_t at = pos_;
      const std::uint8_t type = u8();
      Value v;
      switch (type) {
        case BinaryLibrary: read_library(); continue;  // names the library of the record that follows
        case ObjectNull: return v;
        case MemberReference:
          v.kind = Value::Reference;
          v.bits = i32();
          return v;
        case MemberPrimitiveTyped: {
          const std::uint8_t primitive = u8();
          return read_primitive(primitive);
        }
        case ObjectNullMultiple256: case ObjectNullMultiple: {
          // A class member is one slot, and read_object needs one value per member to keep values
          // in step with the names.
          if (!in_array) fail_at(at, "a run of nulls outside an array");
          v.kind = Value::NullRun;
          // The short form has a one-byte count, the long form four bytes.
          v.bits = type == ObjectNullMultiple256 ? u8() : count("null run");
          if (v.bits == 0) fail_at(at, "an empty run of nulls");
          return v;
        }
        default:
          if (!is_object_record(type)) fail_at(at, fmt::format("unexpected record type {}", type));
          v.kind = Value::Inline;
          v.bits = read_object(type, at, depth);
          return v;
      }
    }
  }

  // Borrowed from the caller; the names and texts in the graph point into it.
  std::string_view in_;
  std::size_t pos_ = 0;
  std::int32_t root_ = 0;
  std::vector<GraphObject> objects_;
  std::vector<ClassInfo> infos_;
  // Positive object ids to indexes in objects_. The map below goes from the id of a described
  // object, negative ones included, to an index in infos_.
  std::unordered_map<std::int32_t, std::uint32_t> by_id_;
  std::unordered_map<std::int32_t, std::uint32_t> info_by_id_;
  std::unordered_set<std::int32_t> libraries_;
};

// ---- Reading: the graph into save records -----------------------------------------------------

class RecordReader {
 public:
  // References let many members share one object, so a small file could unfold into very large
  // records. The budget caps the data copied out at 16 times the file plus 1 MiB: a file of 1000
  // bytes may yield 1,064,576.
  RecordReader(const GraphReader& graph, std::size_t file_size)
      : graph_(graph), budget_(16 * file_size + (std::size_t{1} << 20)) {}

  std::vector<SaveFile> read() {
    const GraphObject* root = graph_.object_by_id(graph_.root());
    if (root == nullptr) fail("the list of saves", fmt::format("the root object {} is not in the file", graph_.root()));
    const std::string list_name = record_list_name();
    // Stops right after the record's type name, so a list from an assembly with another name is
    // accepted as well.
    const std::string prefix = fmt::format("System.Collections.Generic.List`1[[{}, ", save_record_type_name);
    if (root->kind != GraphObject::ClassObject || !info(*root).name.starts_with(prefix))
      fail("the list of saves", fmt::format("the root is not a list of {}", save_record_type_name));
    std::vector<SaveFile> saves;
    std::size_t index = 0;
    for_each_item(*root, "the list of saves", [&](const GraphObject* record) {
      // Saves are numbered from 0 in messages.
      const std::string what = fmt::format("save {}", index++);
      if (record == nullptr) fail(what, "is null");
      saves.push_back(read_record(*record, what));
    });
    return saves;
  }

 private:
  [[noreturn]] static void fail(std::string_view what, std::string_view problem) {
    throw FormatError(fmt::format("save file: {}: {}", what, problem));
  }

  const ClassInfo& info(const GraphObject& object) const { return graph_.infos()[object.info]; }

  // The test comes before the subtraction, which would otherwise wrap around, as the budget is
  // unsigned.
  void spend(std::size_t bytes, std::string_view what) {
    if (bytes > budget_) fail(what, "more data than a file of this size can hold (damaged references?)");
    budget_ -= bytes;
  }

  // The member of a class object by name; null when it has none of that name.
  const Value* member(const GraphObject& object, std::string_view name) const {
    // Members are found by name, so their order in the file does not matter. The index carries
    // over because a class object has one value per member. If a name occurs twice, the first
    // counts.
    const ClassInfo& ci = info(object);
    for (std::size_t i = 0; i < ci.members.size(); ++i)
      if (ci.members[i] == name) return &object.values[i];
    return nullptr;
  }
  const Value& required(const GraphObject& object, std::string_view name, std::string_view what) const {
    const Value* v = member(object, name);
    if (v == nullptr) fail(what, fmt::format("has no member {}", name));
    return *v;
  }

  // Passes a null through as null; callers turn it into an empty collection.
  const GraphObject* class_object(const Value& value, std::string_view what) const {
    const GraphObject* object = graph_.target(value, what);
    if (object != nullptr && object->kind != GraphObject::ClassObject) fail(what, "expected a collection object");
    return object;
  }

  // The cast keeps the low 32 bits, which brings back the sign that read_primitive left out.
  std::int32_t int32(const Value& value, std::string_view what) const {
    if (value.kind != Value::Primitive || value.primitive != Int32) fail(what, "expected a 32-bit integer");
    return static_cast<std::int32_t>(value.bits);
  }

  // A null string reads as an empty one, so the two cannot be told apart afterwards. The text is
  // charged to the budget before it is copied.
  std::string string(const Value& value, std::string_view what) {
    const GraphObject* object = graph_.target(value, what);
    if (object == nullptr) return {};
    if (object->kind != GraphObject::StringObject) fail(what, "expected a string");
    spend(object->text.size() + sizeof(std::string), what);
    return utf8::sanitized(object->text);
  }

  // Calls fn with each of the first _size items of a List<T> (null for a null item).
  template <class Fn>
  void for_each_item(const GraphObject& list, std::string_view what, Fn fn) {
    const std::int32_t size = int32(required(list, "_size", what), fmt::format("{}._size", what));
    const GraphObject* items = graph_.target(required(list, "_items", what), what);
    if (size < 0) fail(what, "a negative size");
    // Leaves before looking at _items, so an empty list may have a null array.
    if (size == 0) return;
    if (items == nullptr || items->kind != GraphObject::ArrayObject) fail(what, "its items are not an array");
    if (size > items->length) fail(what, fmt::format("a size of {} with room for {}", size, items->length));
    std::int64_t done = 0;
    for (const Value& v : items->values) {
      // Slots past _size are spare capacity and are not looked at.
      if (done == size) break;
      if (v.kind == Value::NullRun) {
        // A run may extend past _size into the spare slots, so it is bounded by both counts. An
        // array of 8 with a size of 6, holding 5 strings and a run of 3, gives the callback one
        // null.
        for (std::int64_t k = 0; k < v.bits && done < size; ++k, ++done) {
          spend(sizeof(std::string), what);
          fn(nullptr);
        }
        continue;
      }
      spend(sizeof(std::string), what);
      fn(graph_.target(v, what));
      ++done;
    }
  }

  // A null list gives an empty one, and a null item an empty string. The type check ends before
  // the library's name, so its version does not matter here.
  std::vector<std::string> string_list(const Value& value, const std::string& what) {
    std::vector<std::string> out;
    const GraphObject* list = class_object(value, what);
    if (list == nullptr) return out;
    if (!info(*list).name.starts_with("System.Collections.Generic.List`1[[System.String, "))
      fail(what, "expected a list of strings");
    for_each_item(*list, what, [&](const GraphObject* item) {
      if (item == nullptr) {
        out.emplace_back();
        return;
      }
      if (item->kind != GraphObject::StringObject) fail(what, "an item that is not a string");
      // Only the text is charged, as for_each_item has already paid for the string object.
      spend(item->text.size(), what);
      out.push_back(utf8::sanitized(item->text));
    });
    return out;
  }

  template <class V>
  SavedMap<V> map(const Value& value, const std::string& what) {
    SavedMap<V> out;
    const GraphObject* dictionary = class_object(value, what);
    if (dictionary == nullptr) return out;
    const MapKind kind = std::is_same_v<V, std::string> ? MapKind::Strings
                         : std::is_same_v<V, float>     ? MapKind::Floats
                                                        : MapKind::Bools;
    // This comparison covers the full name, library version included, and so is stricter than the
    // one for lists.
    if (info(*dictionary).name != dictionary_name(kind)) fail(what, fmt::format("expected a {}", dictionary_name(kind)));
    const Value* pairs_value = member(*dictionary, "KeyValuePairs");
    // An empty map is written without this member, so its absence is normal and not an error.
    if (pairs_value == nullptr) return out;
    const GraphObject* pairs = graph_.target(*pairs_value, what);
    if (pairs == nullptr) return out;
    if (pairs->kind != GraphObject::ArrayObject) fail(what, "its pairs are not an array");
    std::unordered_set<std::string> keys;
    for (const Value& v : pairs->values) {
      // The pair array has no spare slots, so a null in it, alone or in a run, is an error.
      const GraphObject* pair = v.kind == Value::NullRun ? nullptr : graph_.target(v, what);
      if (pair == nullptr || pair->kind != GraphObject::ClassObject) fail(what, "a pair that is missing or not a pair");
      spend(sizeof(std::pair<std::string, V>), what);
      const Value& key_value = required(*pair, "key", what);
      // Checked separately because string() would turn a null key into an empty one.
      if (graph_.target(key_value, what) == nullptr) fail(what, "a null key");
      std::string key = string(key_value, what);
      // The comparison uses the text after utf8::sanitized, so keys that differ in the file but
      // come out the same are refused too.
      if (!keys.insert(key).second) fail(what, fmt::format("the key \"{}\" twice", key));
      const Value& item = required(*pair, "value", what);
      if constexpr (std::is_same_v<V, std::string>) {
        out.emplace_back(std::move(key), string(item, what));
      } else if constexpr (std::is_same_v<V, float>) {
        if (item.kind != Value::Primitive || item.primitive != Single) fail(what, "a value that is not a float");
        float f;
        // The float's bit pattern is in the low 32 bits and is copied, not converted.
        const auto bits = static_cast<std::uint32_t>(item.bits);
        std::memcpy(&f, &bits, 4);
        out.emplace_back(std::move(key), f);
      } else {
        if (item.kind != Value::Primitive || item.primitive != Boolean) fail(what, "a value that is not a bool");
        out.emplace_back(std::move(key), item.bits != 0);
      }
    }
    return out;
  }

  SaveFile read_record(const GraphObject& object, const std::string& what) {
    if (object.kind != GraphObject::ClassObject || info(object).name != save_record_type_name)
      fail(what, fmt::format("is not a {}", save_record_type_name));
    static const std::unordered_set<std::string_view> known = {
        "current_scene", "current_conv", "current_conv_node", "time_saved", "time_played", "log_text",
        "log_categories", "left_actors", "right_actors", "center_actors", "flipped_actors",
        "remaining_conversations", "Nodes_to_Execute_on_Load", "saved_numbered_stats", "saved_boolean_stats",
        "saved_string_stats", "saved_items"};
    // With this loop refusing extra members and get refusing missing ones, a record must have
    // exactly the known members, though in any order.
    for (std::string_view name : info(object).members)
      if (!known.count(name)) fail(what, fmt::format("has a member {} that saves do not have", name));
    spend(sizeof(SaveFile), what);

    SaveFile save;
    auto field = [&](std::string_view name) { return what + "." + std::string(name); };
    auto get = [&](std::string_view name) -> const Value& { return required(object, name, what); };
    save.current_scene = string(get("current_scene"), field("current_scene"));
    save.current_conv = string(get("current_conv"), field("current_conv"));
    save.current_conv_node = int32(get("current_conv_node"), field("current_conv_node"));
    const Value& time = get("time_saved");
    if (time.kind != Value::Primitive || time.primitive != DateTime) fail(field("time_saved"), "expected a date and time");
    save.time_saved.ticks = time.bits & ticks_mask;
    // The shift is done unsigned because the top bit belongs to the kind: top bits 10 give 2,
    // where a signed shift would give -2.
    save.time_saved.kind = static_cast<DateTimeKind>(static_cast<std::uint64_t>(time.bits) >> 62);
    // 62 bits can hold more ticks than a date allows, so the mask alone is not enough.
    if (save.time_saved.ticks > save_time_max_ticks) fail(field("time_saved"), "a date past the year 9999");
    const Value& played = get("time_played");
    if (played.kind != Value::Primitive || played.primitive != Single) fail(field("time_played"), "expected a float");
    const auto played_bits = static_cast<std::uint32_t>(played.bits);
    std::memcpy(&save.time_played, &played_bits, 4);
    save.log_text = string(get("log_text"), field("log_text"));
    save.log_categories = map<std::string>(get("log_categories"), field("log_categories"));
    save.left_actors = string_list(get("left_actors"), field("left_actors"));
    save.right_actors = string_list(get("right_actors"), field("right_actors"));
    save.center_actors = string_list(get("center_actors"), field("center_actors"));
    save.flipped_actors = string_list(get("flipped_actors"), field("flipped_actors"));
    save.remaining_conversations = string_list(get("remaining_conversations"), field("remaining_conversations"));
    save.Nodes_to_Execute_on_Load = string_list(get("Nodes_to_Execute_on_Load"), field("Nodes_to_Execute_on_Load"));
    save.saved_numbered_stats = map<float>(get("saved_numbered_stats"), field("saved_numbered_stats"));
    save.saved_boolean_stats = map<bool>(get("saved_boolean_stats"), field("saved_boolean_stats"));
    save.saved_string_stats = map<std::string>(get("saved_string_stats"), field("saved_string_stats"));
    save.saved_items = string_list(get("saved_items"), field("saved_items"));
    return save;
  }

  // Borrowed; the graph must outlive this reader.
  const GraphReader& graph_;
  std::size_t budget_;
};

// ---- Calendar ---------------------------------------------------------------------------------

constexpr std::int64_t ticks_per_second = 10'000'000;
constexpr std::int64_t ticks_per_day = 86'400 * ticks_per_second;
constexpr std::int64_t unix_epoch_ticks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
// Days from 0001-01-01, where ticks start, to 1970-01-01: 719162.
constexpr std::int64_t unix_epoch_days = unix_epoch_ticks / ticks_per_day;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  // The calendar repeats every 400 years, or 146097 days. The adjustment for negative years makes
  // the division round down.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1: March gives 0 and April (153 + 2) / 5 = 31. The 153 is
  // the number of days in five months from March on.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the distance from 0000-03-01 to 1970-01-01. For 2000-03-01 the era is 5 and the rest
  // 0, giving 5 * 146097 - 719468 = 11017.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days counted so far, so that dividing by 365 gives the year within the era.
  // Day 11017 becomes era 5 with remainder 0, which leads back to 2000-03-01.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year they were taken from.
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

// Saves hold local time, so the zone's current offset from UTC is added to the clock's ticks. An
// offset of two hours adds 7200 * 10,000,000 ticks.
SaveTime save_time_now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, ticks_per_second>>>(now).count();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&seconds, &local);
  return {unix_epoch_ticks + ticks + static_cast<std::int64_t>(local.tm_gmtoff) * ticks_per_second, DateTimeKind::Local};
}

// Expects ticks that are not negative, as the remainders would otherwise be negative too. The
// fraction always has seven digits, one per tick: unix_epoch_ticks gives
// 1970-01-01T00:00:00.0000000.
std::string format_save_ticks(std::int64_t ticks) {
  std::int64_t year;
  unsigned month, day;
  civil_from_days(ticks / ticks_per_day - unix_epoch_days, year, month, day);
  const std::int64_t in_day = ticks % ticks_per_day;
  const std::int64_t seconds = in_day / ticks_per_second;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}", year, month, day, seconds / 3600, seconds / 60 % 60,
                     seconds % 60, in_day % ticks_per_second);
}

// The inverse of format_save_ticks, which also accepts a shorter fraction or none. The output is
// assigned only on success, so a failed call leaves it unchanged.
bool parse_save_ticks(std::string_view text, std::int64_t& ticks) {
  // yyyy-MM-ddTHH:mm:ss[.f{1,7}]
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      // At most seven digits are ever asked for, so the value fits an int.
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int year, month, day, hour, minute, second;
  // The length test comes first, as it makes the fixed positions after it valid to index.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return false;
  if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
      !digits(14, 2, minute) || !digits(17, 2, second))
    return false;
  std::int64_t fraction = 0;
  if (text.size() > 19) {
    const std::size_t n = text.size() - 20;
    // A dot with no digit after it gives n = 0 and is refused, as are more than seven digits.
    if (text[19] != '.' || n < 1 || n > 7) return false;
    int part;
    if (!digits(20, n, part)) return false;
    fraction = part;
    // Scales the digits to ticks: ".5" is read as 5 and multiplied by ten six times, giving
    // 5,000,000.
    for (std::size_t i = n; i < 7; ++i) fraction *= 10;
  }
  // Ticks begin in year 1, so year 0 is refused. The month must be checked here before it is used
  // as an index below.
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The table allows 29 days for February, so the 29th of a common year needs its own test.
  if (day > month_days[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + unix_epoch_days;
  ticks = days * ticks_per_day + (hour * 3600 + minute * 60 + second) * ticks_per_second + fraction;
  return true;
}

// A fresh Writer for each call, so the ids start at 1 again.
std::string write_saves(const std::vector<SaveFile>& saves) { return Writer().write(saves); }

// The bytes are needed only during the call. The graph has to be complete before records are
// built, because references may point forward.
std::vector<SaveFile> read_saves(std::string_view bytes) {
  GraphReader graph(bytes);
  graph.read();
  return RecordReader(graph, bytes.size()).read();
}

std::vector<SaveFile> read_saves_file(const std::filesystem::path& path) {
  const std::string bytes = read_whole_file(path, max_save_file_bytes);
  try {
    // Only parsing errors get the path added here; read_whole_file is called outside the try
    // block.
    return read_saves(bytes);
  } catch (const FormatError& e) {
    throw FormatError(fmt::format("{}: {}", path.string(), e.what()));
  }
}

void write_saves_file(const std::filesystem::path& path, const std::vector<SaveFile>& saves) {
  // The bytes are complete before the file is touched, so saves that Writer refuses leave an
  // existing file as it was.
  write_file_atomically(path, write_saves(saves));
}

}  // namespace cadence::formats
