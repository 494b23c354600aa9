/*
 * Turns a list of saves into one .NET binary serialization stream (NRBF) and can put it on disk.
 * Writing goes breadth first: a method that writes an object gives the objects it refers to their
 * ids at once and queues them, and the loop in write() takes them from the queue until none is
 * left. Strings are the exception, written in place where they occur. Ids come from one counter
 * shared by objects, strings and the library, so the order of calls decides the ids. Class
 * metadata goes out in full the first time and is referred to by id after that.
 */
#include "formats/save_file.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <unordered_set>

#include <fmt/format.h>

#include "formats/file_io.h"
#include "formats/format_error.h"
#include "formats/save_nrbf.h"
#include "formats/utf8.h"

namespace cadence::formats {

namespace {

using namespace nrbf;

// The capacity a List<T> has after n Adds: none, then 4, doubling.
std::int32_t list_capacity(std::size_t n) {
  // bit_ceil(0) is 1, which the minimum would lift to 4, so an empty list needs its own case.
  // Otherwise 3 gives 4, 5 gives 8 and 8 stays 8.
  if (n == 0) return 0;
  return static_cast<std::int32_t>(std::max<std::size_t>(4, std::bit_ceil(n)));
}

// The bucket count of a Dictionary made from n entries: the runtime's smallest table prime >= n
// (past the table, the first odd prime >= n not one more than a multiple of 101).
std::int32_t dictionary_buckets(std::size_t n) {
  static constexpr std::int32_t primes[] = {
      3,      7,      11,     17,     23,     29,     37,      47,      59,      71,      89,      107,
      131,    163,    197,    239,    293,    353,    431,     521,     631,     761,     919,     1103,
      1327,   1597,   1931,   2333,   2801,   3371,   4049,    4861,    5839,    7013,    8419,    10103,
      12143,  14591,  17519,  21023,  25229,  30293,  36353,   43627,   52361,   62851,   75431,   90523,
      108631, 130363, 156437, 187751, 225307, 270371, 324449,  389357,  467237,  560689,  672827,  807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  // An empty map has no buckets, where the table search would answer 3.
  if (n == 0) return 0;
  // The table ascends, so the first hit is the smallest: 12 entries give 17.
  for (std::int32_t p : primes)
    if (static_cast<std::size_t>(p) >= n) return p;
  // n | 1 starts at the first odd number not below n, and steps of 2 stay odd, so trial division
  // needs odd divisors only.
  for (std::size_t candidate = n | 1;; candidate += 2) {
    bool prime = true;
    for (std::size_t d = 3; d * d <= candidate && prime; d += 2) prime = candidate % d != 0;
    if (prime && (candidate - 1) % 101 != 0) return static_cast<std::int32_t>(candidate);
  }
}

// Largest number of entries one list or map may have: far beyond any story, well inside int32.
constexpr std::size_t max_entries = std::size_t{1} << 28;

// Holds the state of a single stream. The ids, the metadata slots and the moved-out buffer are not
// reset, so a second write() on the same object would not start afresh.
class Writer {
 public:
  std::string write(const std::vector<SaveFile>& saves) {
    check_count(saves.size(), "the list of saves");
    out_.reserve(4096);
    // The header names the root and the class records name the library, so both ids are drawn
    // before any byte goes out: root 1, library 2.
    const std::int32_t root = next_id();
    library_ = next_id();
    put_u8(SerializedStreamHeader);
    put_i32(root);
    // The header ends with a header id of -1, then major version 1 and minor version 0.
    put_i32(-1);
    put_i32(1);
    put_i32(0);
    put_u8(BinaryLibrary);
    put_i32(library_);
    put_string(save_assembly_name);

    const std::string list_name = record_list_name();
    put_u8(SystemClassWithMembersAndTypes);
    put_i32(root);
    put_string(list_name);
    // Class metadata has a fixed order: member count, member names, one type byte for each member,
    // then the extra details of those types in the same order. Here Class adds a type name and a
    // library id, and each Primitive adds its primitive type.
    put_i32(3);
    put_string("_items");
    put_string("_size");
    put_string("_version");
    put_u8(Class);
    put_u8(Primitive);
    put_u8(Primitive);
    put_string(fmt::format("{}[]", save_record_type_name));
    put_i32(library_);
    put_u8(Int32);
    put_u8(Int32);
    // The array is written after this record, so the reference points forward to an id reserved
    // here.
    const std::int32_t array = next_id();
    put_reference(array);
    // _size and then _version: a list filled by n Adds has been changed n times, so both are the
    // count.
    put_i32(static_cast<std::int32_t>(saves.size()));
    put_i32(static_cast<std::int32_t>(saves.size()));

    // The runtime writes an object when it reaches it in a queue of the objects referred to so far.
    write_record_array(array, saves);
    // The writers called here may queue more objects, so the loop ends when nothing written refers
    // to anything still unwritten.
    while (!queue_.empty()) {
      // Copied before the pop, which destroys the queued element.
      const Pending next = queue_.front();
      queue_.pop_front();
      // The kind is the sole record of what data points at, so each cast must match the type given
      // to schedule() with that kind. A map passes through twice, first as its map object and then
      // as its pairs.
      switch (next.kind) {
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
    // A member is not moved on return by itself; without std::move the whole stream would be
    // copied.
    return std::move(out_);
  }

 private:
  // An object that has its id but is not yet written. The data pointer borrows from the caller's
  // saves, which must stay unchanged until write() returns; it is null for the comparer, which has
  // no content.
  struct Pending {
    enum Kind { Record, List, Items, Comparer, StringMap, FloatMap, BoolMap, StringPairs, FloatPairs, BoolPairs } kind;
    std::int32_t id;
    const void* data;
  };

  // Overloads that turn a map's type into its MapKind; the pointer serves to pick the overload and
  // is not read.
  static MapKind kind_of(const SavedMap<std::string>*) { return MapKind::Strings; }
  static MapKind kind_of(const SavedMap<float>*) { return MapKind::Floats; }
  static MapKind kind_of(const SavedMap<bool>*) { return MapKind::Bools; }

  // Runs before a size is narrowed to int32. The limit itself, 2^28, passes, and as a power of two
  // it is also its own list capacity, so the capacity fits as well.
  static void check_count(std::size_t n, std::string_view what) {
    if (n > max_entries) throw FormatError(fmt::format("save file: {} has {} entries, more than a save may hold", what, n));
  }

  // The first id is 1, which leaves 0 free to mean "not written yet" in the metadata slots,
  // comparer_ and empty_items_.
  std::int32_t next_id() { return ++last_id_; }

  void put_u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Copies the bytes as they lie in memory, so the stream's little-endian order relies on a
  // little-endian host. The same holds for put_i64 and put_f32.
  void put_i32(std::int32_t v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  void put_i64(std::int64_t v) { out_.append(reinterpret_cast<const char*>(&v), 8); }
  void put_f32(float v) { out_.append(reinterpret_cast<const char*>(&v), 4); }
  // Writes the length in bytes, seven bits at a time with the lowest first, the high bit marking
  // that more follow. A length of 300 becomes AC 02.
  void put_bytes(std::string_view bytes) {
    auto n = static_cast<std::uint32_t>(bytes.size());
    while (n >= 0x80) {
      put_u8(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    put_u8(static_cast<std::uint8_t>(n));
    out_.append(bytes);
  }
  // Cleaning comes before measuring, since a bad sequence may change length when it becomes the
  // replacement character, and the prefix must match the bytes that follow.
  void put_string(std::string_view text) { put_bytes(utf8::sanitized(text)); }
  void put_reference(std::int32_t id) {
    put_u8(MemberReference);
    put_i32(id);
  }
  // Takes its id at the moment of writing, not through the queue. Equal texts are not shared: each
  // call makes a new object.
  void put_string_object(std::string_view text) {
    put_u8(BinaryObjectString);
    put_i32(next_id());
    put_string(text);
  }
  // Picks the shortest record for a run of nulls; a run of 0 writes nothing. A list of 5 in a
  // capacity of 8 leaves 3, written as ObjectNullMultiple256 and the byte 3.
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
    // The slot is a member of the Writer, passed by reference, and 0 means this class has not been
    // described. On the first use describe() must write the record type and the object's id
    // itself, as this method adds nothing around it.
    if (metadata != 0) {
      put_u8(ClassWithId);
      put_i32(id);
      put_i32(metadata);
      return;
    }
    metadata = id;
    describe();
  }
  // The id is fixed now so that the caller can write a reference, while the bytes follow when the
  // queue gets there.
  std::int32_t schedule(Pending::Kind kind, const void* data) {
    const std::int32_t id = next_id();
    queue_.push_back({kind, id, data});
    return id;
  }

  // The array is as long as the list's capacity, not its count: 5 saves give a length of 8, five
  // references and three nulls. With one save, the record gets id 4, after root, library and
  // array.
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

  void write_record(std::int32_t id, const SaveFile& save) {
    put_class(id, record_metadata_, [&] {
      put_u8(ClassWithMembersAndTypes);
      put_i32(id);
      put_string(save_record_type_name);
      static const char* const names[] = {
          "current_scene",  "current_conv",  "current_conv_node",  "time_saved",     "time_played",
          "log_text",       "log_categories", "left_actors",       "right_actors",   "center_actors",
          "flipped_actors", "remaining_conversations", "Nodes_to_Execute_on_Load", "saved_numbered_stats",
          "saved_boolean_stats", "saved_string_stats", "saved_items"};
      put_i32(17);
      for (const char* name : names) put_string(name);
      // Runs parallel to names: entry by entry, the types must agree with the values written
      // below, since a reader takes the values by position.
      const std::uint8_t types[] = {String, String, Primitive, Primitive, Primitive, String, SystemClass, SystemClass,
                                    SystemClass, SystemClass, SystemClass, SystemClass, SystemClass, SystemClass,
                                    SystemClass, SystemClass, SystemClass};
      for (std::uint8_t type : types) put_u8(type);
      // Extra details follow for the primitives and the system classes, in member order; String
      // members have none and are skipped. The loop of six covers left_actors to
      // Nodes_to_Execute_on_Load.
      put_u8(Int32);
      put_u8(DateTime);
      put_u8(Single);
      put_string(dictionary_name(MapKind::Strings));
      for (int i = 0; i < 6; ++i) put_string(list_of_strings);
      put_string(dictionary_name(MapKind::Floats));
      put_string(dictionary_name(MapKind::Bools));
      put_string(dictionary_name(MapKind::Strings));
      put_string(list_of_strings);
      put_i32(library_);
    });
    // Ticks must leave the top two bits clear, because the kind is put there below; a negative
    // count would have the sign bit set.
    if (save.time_saved.ticks < 0 || save.time_saved.ticks > save_time_max_ticks)
      throw FormatError(fmt::format("save file: time_saved has {} ticks, outside a date's range", save.time_saved.ticks));
    put_string_object(save.current_scene);
    put_string_object(save.current_conv);
    put_i32(save.current_conv_node);
    // A .NET date in one number: ticks in the low 62 bits, kind in the top two. A kind of 1 sets
    // bit 62.
    put_i64(save.time_saved.ticks | (static_cast<std::int64_t>(save.time_saved.kind) << 62));
    put_f32(save.time_played);
    put_string_object(save.log_text);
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

  // Checks the size before write_list and write_items narrow it; the field name serves the error
  // message.
  std::int32_t list_reference(const std::vector<std::string>& list, std::string_view what) {
    check_count(list.size(), what);
    return schedule(Pending::List, &list);
  }

  // Queues a map after checking its size and keys. A dictionary can't hold a key twice, so a
  // repeat throws here instead of producing a stream with two equal keys. The set holds views into
  // the map's own keys, so no key is copied.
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
      // The first empty list queues an array of length 0, and later empty lists in the stream
      // refer to that same id.
      if (empty_items_ == 0) empty_items_ = schedule(Pending::Items, &list);
      items = empty_items_;
    }
    put_reference(items);
    put_i32(static_cast<std::int32_t>(list.size()));
    put_i32(static_cast<std::int32_t>(list.size()));
  }

  // Five strings give a length of 8, five string objects and a run of three nulls; an empty list
  // gives a length of 0 and nothing after it.
  void write_items(std::int32_t id, const std::vector<std::string>& list) {
    const std::int32_t capacity = list_capacity(list.size());
    put_u8(ArraySingleString);
    put_i32(id);
    put_i32(capacity);
    for (const std::string& item : list) put_string_object(item);
    put_nulls(capacity - static_cast<std::int32_t>(list.size()));
  }

  // Has no members, hence the 0 and no type bytes. It is queued once per stream, so it needs no
  // metadata slot.
  void write_comparer(std::int32_t id) {
    put_u8(SystemClassWithMembersAndTypes);
    put_i32(id);
    put_string(string_comparer);
    put_i32(0);
  }

  template <class Value>
  void write_map(std::int32_t id, const SavedMap<Value>& map) {
    const MapKind kind = kind_of(&map);
    const bool has_pairs = !map.empty();
    // An empty map is written without the KeyValuePairs member, so its class has three members
    // instead of four. A ClassWithId takes over the member list of the record it names, so the two
    // shapes must not share a slot.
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
      put_u8(Primitive);
      put_u8(SystemClass);
      put_u8(Primitive);
      if (has_pairs) put_u8(SystemClass);
      put_u8(Int32);
      put_string(string_comparer);
      put_u8(Int32);
      if (has_pairs) put_string(pair_name(kind) + "[]");
    });
    put_i32(static_cast<std::int32_t>(map.size()));
    // The first map queues the one comparer that all maps refer to, ahead of its own pairs, so the
    // comparer is also written before them.
    if (comparer_ == 0) comparer_ = schedule(Pending::Comparer, nullptr);
    put_reference(comparer_);
    put_i32(dictionary_buckets(map.size()));
    if (has_pairs) {
      const auto pairs = kind == MapKind::Strings  ? Pending::StringPairs
                         : kind == MapKind::Floats ? Pending::FloatPairs
                                                   : Pending::BoolPairs;
      put_reference(schedule(pairs, &map));
    }
  }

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
    // The slot takes the first pair's negative id. Tested against 0 it still counts as set, and
    // later pairs of this kind name it in their ClassWithId.
    std::int32_t& metadata = pair_metadata_[static_cast<int>(kind)];
    for (const auto& [key, value] : map) {
      // A pair is a value type: written in place, with an id of its own that nothing refers to.
      const std::int32_t pair = -next_id();
      put_class(pair, metadata, [&] {
        put_u8(SystemClassWithMembersAndTypes);
        put_i32(pair);
        put_string(pair_name(kind));
        put_i32(2);
        put_string("key");
        put_string("value");
        // String needs no further detail, so a map of strings ends with two type bytes, while
        // float and bool add their primitive type.
        put_u8(String);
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
        put_u8(value ? 1 : 0);
      }
    }
  }

  std::string out_;
  std::deque<Pending> queue_;
  std::int32_t last_id_ = 0;
  std::int32_t library_ = 0;
  std::int32_t record_metadata_ = 0;
  std::int32_t list_metadata_ = 0;
  // Indexed by MapKind, then by whether the map has pairs.
  std::int32_t map_metadata_[3][2] = {};
  std::int32_t pair_metadata_[3] = {};
  std::int32_t comparer_ = 0;
  std::int32_t empty_items_ = 0;
};

}  // namespace

// A fresh Writer for each call, so ids start at 1 and no metadata carries over.
std::string write_saves(const std::vector<SaveFile>& saves) { return Writer().write(saves); }

void write_saves_file(const std::filesystem::path& path, const std::vector<SaveFile>& saves) {
  // The stream is complete before the file is touched, so a FormatError from a bad save leaves an
  // existing file as it was.
  write_file_atomically(path, write_saves(saves));
}

}  // namespace cadence::formats
