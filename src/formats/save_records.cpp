/*
 * Turns the object graph of a save into SaveFile records, checking the shape of each object it
 * uses. read_saves parses the bytes into a SaveGraph, then a RecordReader starts at the root list
 * and builds one record per item, following references for strings, lists and maps. A byte budget
 * shared by the whole read limits what is built, because references let a small file name the same
 * object many times over. Shape errors are thrown as FormatError naming the save and field, and
 * read_saves_file puts the path in front.
 */
#include "formats/save_file.h"

#include <cstring>
#include <unordered_set>

#include <fmt/format.h>

#include "formats/file_io.h"
#include "formats/format_error.h"
#include "formats/save_graph.h"
#include "formats/save_nrbf.h"
#include "formats/utf8.h"

namespace cadence::formats {

namespace {

using namespace nrbf;

// Keeps a reference to the graph, which must outlive it. budget_ only goes down, so one reader is
// meant for one read().
class RecordReader {
 public:
  // Sixteen times the file size plus 1 MiB: a file of 1,000 bytes may build 1,064,576 bytes of
  // records. The fixed part leaves room for small files, whose objects take more memory than their
  // bytes on disk.
  RecordReader(const SaveGraph& graph, std::size_t file_size)
      : graph_(graph), budget_(16 * file_size + (std::size_t{1} << 20)) {}

  std::vector<SaveFile> read() {
    const GraphObject* root = graph_.object_by_id(graph_.root);
    if (root == nullptr) fail("the list of saves", fmt::format("the root object {} is not in the file", graph_.root));
    const std::string list_name = record_list_name();
    // Stops after the record type's name, so the assembly named behind it is not compared.
    const std::string prefix = fmt::format("System.Collections.Generic.List`1[[{}, ", save_record_type_name);
    // The kind is tested first because info() means something only for a class object; the reader
    // sets no layout index on strings and arrays.
    if (root->kind != GraphObject::ClassObject || !info(*root).name.starts_with(prefix))
      fail("the list of saves", fmt::format("the root is not a list of {}", save_record_type_name));
    std::vector<SaveFile> saves;
    std::size_t index = 0;
    for_each_item(*root, "the list of saves", [&](const GraphObject* record) {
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

  const ClassInfo& info(const GraphObject& object) const { return graph_.infos[object.info]; }

  void spend(std::size_t bytes, std::string_view what) {
    // Compared before subtracting, since budget_ is unsigned and would wrap to a huge allowance.
    if (bytes > budget_) fail(what, "more data than a file of this size can hold (damaged references?)");
    budget_ -= bytes;
  }

  // The member of a class object by name; null when it has none of that name.
  const Value* member(const GraphObject& object, std::string_view name) const {
    const ClassInfo& ci = info(object);
    // Names and values run in parallel, one value per member. If a name occurs twice, the first
    // wins.
    for (std::size_t i = 0; i < ci.members.size(); ++i)
      if (ci.members[i] == name) return &object.values[i];
    return nullptr;
  }
  const Value& required(const GraphObject& object, std::string_view name, std::string_view what) const {
    const Value* v = member(object, name);
    if (v == nullptr) fail(what, fmt::format("has no member {}", name));
    return *v;
  }

  // Lets null through, which string_list and map take as an empty collection.
  const GraphObject* class_object(const Value& value, std::string_view what) const {
    const GraphObject* object = graph_.target(value, what);
    if (object != nullptr && object->kind != GraphObject::ClassObject) fail(what, "expected a collection object");
    return object;
  }

  std::int32_t int32(const Value& value, std::string_view what) const {
    if (value.kind != Value::Primitive || value.primitive != Int32) fail(what, "expected a 32-bit integer");
    return static_cast<std::int32_t>(value.bits);
  }

  // Null and empty both come out as an empty string, so a caller that must tell them apart has to
  // check before calling. The text is charged to the budget before it is copied.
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
    // Returns before looking at the items, so an empty list may have a null array.
    if (size == 0) return;
    if (items == nullptr || items->kind != GraphObject::ArrayObject) fail(what, "its items are not an array");
    // The array is the list's capacity and may be longer than its size: with _size 3 and room for
    // 4, the fourth slot is ignored.
    if (size > items->length) fail(what, fmt::format("a size of {} with room for {}", size, items->length));
    std::int64_t done = 0;
    for (const Value& v : items->values) {
      if (done == size) break;
      if (v.kind == Value::NullRun) {
        // Unrolls the run but stops at the list's size: size 5 over two items and a run of 6 calls
        // fn with three nulls.
        for (std::int64_t k = 0; k < v.bits && done < size; ++k, ++done) {
          // Nulls are charged too, because a run record of five bytes can stand for up to 2^31 - 1
          // items.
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

  std::vector<std::string> string_list(const Value& value, const std::string& what) {
    std::vector<std::string> out;
    const GraphObject* list = class_object(value, what);
    if (list == nullptr) return out;
    // Only the start of the name is compared, so the library version after System.String does not
    // matter here; map() compares the whole name.
    if (!info(*list).name.starts_with("System.Collections.Generic.List`1[[System.String, "))
      fail(what, "expected a list of strings");
    for_each_item(*list, what, [&](const GraphObject* item) {
      if (item == nullptr) {
        // A null item becomes an empty string, so the items after it keep their positions.
        out.emplace_back();
        return;
      }
      if (item->kind != GraphObject::StringObject) fail(what, "an item that is not a string");
      // for_each_item has already charged for the string object, so only its text is added.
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
    if (info(*dictionary).name != dictionary_name(kind)) fail(what, fmt::format("expected a {}", dictionary_name(kind)));
    const Value* pairs_value = member(*dictionary, "KeyValuePairs");
    // A missing member and a null one both mean a map without entries.
    if (pairs_value == nullptr) return out;
    const GraphObject* pairs = graph_.target(*pairs_value, what);
    if (pairs == nullptr) return out;
    if (pairs->kind != GraphObject::ArrayObject) fail(what, "its pairs are not an array");
    std::unordered_set<std::string> keys;
    for (const Value& v : pairs->values) {
      // target() would throw its general message for a run of nulls, so a run is treated as a
      // missing pair to get the clearer error below.
      const GraphObject* pair = v.kind == Value::NullRun ? nullptr : graph_.target(v, what);
      if (pair == nullptr || pair->kind != GraphObject::ClassObject) fail(what, "a pair that is missing or not a pair");
      spend(sizeof(std::pair<std::string, V>), what);
      const Value& key_value = required(*pair, "key", what);
      // Must precede string(), which would turn a null key into a valid empty one.
      if (graph_.target(key_value, what) == nullptr) fail(what, "a null key");
      std::string key = string(key_value, what);
      // Compared after sanitizing, so two keys that differ in the file but come out alike are
      // refused as well.
      if (!keys.insert(key).second) fail(what, fmt::format("the key \"{}\" twice", key));
      const Value& item = required(*pair, "value", what);
      if constexpr (std::is_same_v<V, std::string>) {
        out.emplace_back(std::move(key), string(item, what));
      } else if constexpr (std::is_same_v<V, float>) {
        if (item.kind != Value::Primitive || item.primitive != Single) fail(what, "a value that is not a float");
        float f;
        // The value holds the float's bit pattern, so it is copied, not converted: 0x3F800000 must
        // become 1.0, not 1065353216.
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
    // Unknown members are refused so that no data is dropped unnoticed, and required() catches
    // missing ones. A new field must be added both here and to the reads below.
    static const std::unordered_set<std::string_view> known = {
        "current_scene", "current_conv", "current_conv_node", "time_saved", "time_played", "log_text",
        "log_categories", "left_actors", "right_actors", "center_actors", "flipped_actors",
        "remaining_conversations", "Nodes_to_Execute_on_Load", "saved_numbered_stats", "saved_boolean_stats",
        "saved_string_stats", "saved_items"};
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
    // Shifted as unsigned so that zeros come in from the left: top bits 10 give 2, where a signed
    // shift would give -2.
    save.time_saved.kind = static_cast<DateTimeKind>(static_cast<std::uint64_t>(time.bits) >> 62);
    // The mask has cleared the sign bit, so only the upper limit needs a test.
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

  const SaveGraph& graph_;
  std::size_t budget_;
};

}  // namespace

std::vector<SaveFile> read_saves(std::string_view bytes) {
  // Held in a local because RecordReader keeps only a reference to it.
  const SaveGraph graph = read_save_graph(bytes);
  return RecordReader(graph, bytes.size()).read();
}

std::vector<SaveFile> read_saves_file(const std::filesystem::path& path) {
  // Outside the try, so an error from reading the file passes through without the prefix added
  // below.
  const std::string bytes = read_whole_file(path, max_save_file_bytes);
  try {
    return read_saves(bytes);
  } catch (const FormatError& e) {
    throw FormatError(fmt::format("{}: {}", path.string(), e.what()));
  }
}

}  // namespace cadence::formats
