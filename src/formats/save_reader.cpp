/*
 * Turns the bytes of a .NET binary object graph into a flat table of objects, their class layouts
 * and an index by id, without judging what the objects mean. One cursor moves forward through the
 * bytes: read() takes the top-level records, and read_object, read_array and read_value call one
 * another for the records nested inside. An object is stored once its members are complete, so a
 * nested object has a lower index than the one holding it. References are kept as ids, since they
 * may point at a later record, and target() resolves them when the graph is whole.
 */
#include "formats/save_graph.h"

#include <cstring>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "formats/format_error.h"
#include "formats/save_nrbf.h"
#include "formats/utf8.h"

namespace cadence::formats::nrbf {

namespace {

// Bounds the recursion from read_object through read_value and back, so that nested input cannot
// exhaust the stack. A top-level record is at depth 0, so depth 64 is accepted and 65 throws;
// links made by reference do not count.
constexpr int max_depth = 64;

// Serves one read(), which moves graph_ out at the end. in_ is a view, so the bytes must outlive
// the reader.
class GraphReader {
 public:
  explicit GraphReader(std::string_view bytes) : in_(bytes) {}

  SaveGraph read() {
    if (in_.empty()) fail("the file is empty");
    if (u8() != SerializedStreamHeader) fail("not a save file (no binary object graph header)");
    graph_.root = i32();
    i32();  // header id
    const std::int32_t major = i32();
    const std::int32_t minor = i32();
    if (major != 1 || minor != 0) fail(fmt::format("unsupported format version {}.{}", major, minor));
    while (true) {
      // Tested before u8() so that a file cut exactly between two records is reported as lacking
      // its end record, not as ending inside one.
      if (pos_ >= in_.size()) fail("the file ends before the end-of-graph record (truncated?)");
      const std::size_t at = pos_;
      const std::uint8_t type = u8();
      if (type == MessageEnd) break;
      if (type == BinaryLibrary) {
        read_library();
        continue;
      }
      if (!is_object_record(type)) fail_at(at, fmt::format("unexpected record type {}", type));
      // The returned index is not needed here: a top-level object is reached later through its id.
      read_object(type, at, 0);
    }
    if (pos_ != in_.size()) fail(fmt::format("{} stray bytes after the end of the graph", in_.size() - pos_));
    return std::move(graph_);
  }

 private:
  [[noreturn]] void fail_at(std::size_t at, std::string_view what) const {
    throw FormatError(fmt::format("save file: byte {}: {}", at, what));
  }
  // Reports where the cursor stands, which is just after a field already consumed. Callers that
  // want the start of the record pass it to fail_at.
  [[noreturn]] void fail(std::string_view what) const { fail_at(pos_, what); }

  std::size_t left() const { return in_.size() - pos_; }
  // Compares with what is left instead of computing pos_ + n, which could wrap for a huge n.
  void need(std::size_t n) const {
    if (left() < n) fail("the file ends inside a record (truncated?)");
  }
  std::uint8_t u8() {
    need(1);
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  // memcpy because fields sit at unaligned offsets; the byte order relies on the little-endian
  // assertion in save_nrbf.h.
  std::int32_t i32() {
    need(4);
    std::int32_t v;
    std::memcpy(&v, in_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  // Refuses negatives here because callers cast the result to unsigned sizes, where -1 would
  // become enormous.
  std::int32_t count(std::string_view what) {
    const std::int32_t n = i32();
    if (n < 0) fail(fmt::format("negative {} {}", what, n));
    return n;
  }
  // The length prefix holds seven bits per byte, lowest group first, with the high bit set while
  // more follow: 0xAC 0x02 gives 44 + (2 << 7) = 300. The result is a view into in_, not a copy.
  std::string_view text() {
    std::uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
      if (shift == 35) fail("a string length runs past five bytes");
      const std::uint8_t b = u8();
      // The fifth byte lands at bit 28, so only three of its bits fit below 2^31; 0x07 is the
      // largest it may be.
      if (shift == 28 && b > 0x07) fail("a string length beyond 2 GiB");
      n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (n > left()) fail(fmt::format("a string of {} bytes where only {} are left (truncated?)", n, left()));
    const std::string_view s = in_.substr(pos_, n);
    pos_ += n;
    return s;
  }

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
    // The caller has already consumed the type byte, so the record starts one byte back.
    const std::size_t at = pos_ - 1;
    const std::int32_t id = i32();
    text();
    if (!libraries_.insert(id).second) fail_at(at, fmt::format("library {} is named twice", id));
  }
  void check_library(std::int32_t id) const {
    if (!libraries_.count(id)) fail(fmt::format("refers to library {}, which the file has not named", id));
  }

  // Registers an object under its id; value types written in place may carry ids nothing uses.
  std::uint32_t add_object(GraphObject object, std::int32_t id, std::size_t at) {
    // Objects are named by index, not by pointer, because later pushes may move the vector's
    // storage.
    const auto index = static_cast<std::uint32_t>(graph_.objects.size());
    graph_.objects.push_back(std::move(object));
    // An id of zero or below is stored but not indexed, so it cannot clash with another and no
    // reference can reach it.
    if (id > 0 && !graph_.by_id.emplace(id, index).second) fail_at(at, fmt::format("object {} appears twice", id));
    return index;
  }

  // Throws on an unknown code, so some callers use it purely as a check and drop the result. Zero
  // means the size varies by value, not that the value is empty.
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
  Value read_primitive(std::uint8_t type) {
    Value v;
    v.kind = Value::Primitive;
    v.primitive = type;
    const std::size_t size = primitive_size(type);
    if (type == Decimal) {
      // Stored as a length-prefixed string. It is read only to move past it; its text does not
      // reach v.bits.
      text();
    } else if (type == Char) {
      need(1);
      const utf8::CodePoint c = utf8::decode(in_, pos_);
      if (!c.valid) fail("a character that is not UTF-8");
      pos_ += c.size;
    } else {
      need(size);
      // A type shorter than v.bits fills only its low bytes, which is the right end on a
      // little-endian host; users of the value cast it down to its real width.
      std::memcpy(&v.bits, in_.data() + pos_, size);
      pos_ += size;
    }
    return v;
  }

  // Consumes the details that follow some type codes: a primitive code, a class name, or a class
  // name with its library id. The code itself is returned unchanged, so read_array can read and
  // store it in one expression.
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
    // Each member name takes at least its length byte, so a larger count must be false. Refusing
    // it also keeps the reservations below in proportion to the file.
    if (static_cast<std::size_t>(members) > left()) fail("more members than the file has bytes");
    info.members.reserve(static_cast<std::size_t>(members));
    for (std::int32_t i = 0; i < members; ++i) info.members.push_back(text());
    // Without type information every member stays Object, so read_object expects a full record for
    // each.
    info.types.assign(static_cast<std::size_t>(members), Object);
    info.primitives.assign(static_cast<std::size_t>(members), 0);
    if (with_types) {
      need(static_cast<std::size_t>(members));
      // The stream holds all the type codes first and then all their details, so these two loops
      // cannot be merged.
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
        return add_object(std::move(object), id, at);
      case ClassWithId: {
        id = i32();
        const std::int32_t metadata = i32();
        // The metadata id is the id of an earlier object whose class layout this one shares.
        // info_by_id_ is used, not by_id, because that earlier object may still be reading its
        // members and so not yet be stored.
        const auto it = info_by_id_.find(metadata);
        if (it == info_by_id_.end()) fail_at(at, fmt::format("class metadata {} is not in the file before its use", metadata));
        object.info = it->second;
        break;
      }
      case SystemClassWithMembers: case ClassWithMembers: case SystemClassWithMembersAndTypes: case ClassWithMembersAndTypes: {
        const bool with_types = type == SystemClassWithMembersAndTypes || type == ClassWithMembersAndTypes;
        ClassInfo info = read_class_info(id, with_types);
        if (type == ClassWithMembers || type == ClassWithMembersAndTypes) check_library(i32());
        object.info = static_cast<std::uint32_t>(graph_.infos.size());
        graph_.infos.push_back(std::move(info));
        // Must come before the members are read: a nested object of the same class may already
        // name this layout.
        info_by_id_[id] = object.info;
        break;
      }
      default:
        return read_array(type, at, depth);
    }
    // Good only until the loop starts: a nested class can grow graph_.infos and leave this
    // reference dangling.
    const ClassInfo& info = graph_.infos[object.info];
    const std::size_t members = info.members.size();
    object.values.reserve(members);
    for (std::size_t i = 0; i < members; ++i) {
      // graph_.infos may grow while members are read; copy what this member needs first.
      const std::uint8_t member_type = graph_.infos[object.info].types[i];
      const std::uint8_t primitive = graph_.infos[object.info].primitives[i];
      // A member declared primitive is written bare, with no record byte in front; the others
      // start with one.
      if (member_type == Primitive) {
        object.values.push_back(read_primitive(primitive));
      } else {
        // Passing false refuses runs of nulls, so values keeps exactly one entry per member.
        // RecordReader::member relies on that when it uses a name's position as the index.
        object.values.push_back(read_value(depth + 1, false));
      }
    }
    return add_object(std::move(object), id, at);
  }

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
        total *= count("array length");
        // Checked after each factor: both are below 2^31, so the product fits in 64 bits before
        // the test. Dimensions are flattened, so 3 by 4 becomes 12 elements in one sequence.
        if (total > std::numeric_limits<std::int32_t>::max()) fail("an array of more than 2^31 elements");
      }
      // Lower bounds are read only to step over them; elements are counted from the start.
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

    if (element_type == Primitive || type == ArraySinglePrimitive) {
      // Kept as raw bytes: nothing in a save reads a primitive array.
      object.kind = GraphObject::PrimitiveArrayObject;
      const std::size_t size = primitive_size(primitive);
      if (size != 0) {
        const auto bytes = static_cast<std::uint64_t>(object.length) * size;
        if (bytes > left()) fail("an array longer than the rest of the file (truncated?)");
        pos_ += static_cast<std::size_t>(bytes);
      } else {
        // Elements of varying size must be decoded one by one to find where the array ends.
        for (std::int64_t i = 0; i < object.length; ++i) read_primitive(primitive);
      }
      return add_object(std::move(object), id, at);
    }

    // Each value record takes at least one byte, so the bytes left cap the reservation and a false
    // length cannot force a huge allocation.
    object.values.reserve(static_cast<std::size_t>(std::min<std::int64_t>(object.length, static_cast<std::int64_t>(left()))));
    std::int64_t filled = 0;
    while (filled < object.length) {
      const Value v = read_value(depth + 1, true);
      // A run is one entry but counts for all its nulls: an array of 5 may hold a value, a run of
      // 3 and a value, giving three entries. An index into values is therefore not an element
      // index.
      filled += v.kind == Value::NullRun ? v.bits : 1;
      if (filled > object.length) fail("a run of nulls past the end of its array");
      object.values.push_back(v);
    }
    return add_object(std::move(object), id, at);
  }

  // Loops only past library records; the first record of another type decides the result.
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
          if (!in_array) fail_at(at, "a run of nulls outside an array");
          v.kind = Value::NullRun;
          v.bits = type == ObjectNullMultiple256 ? u8() : count("null run");
          // An empty run would add an entry without bringing the array nearer to its length.
          if (v.bits == 0) fail_at(at, "an empty run of nulls");
          return v;
        }
        default:
          if (!is_object_record(type)) fail_at(at, fmt::format("unexpected record type {}", type));
          v.kind = Value::Inline;
          // For Inline the bits are an index into objects, whereas for Reference they are an
          // object id.
          v.bits = read_object(type, at, depth);
          return v;
      }
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  SaveGraph graph_;
  // From the id of the object that introduced a class to its layout's index in graph_.infos.
  std::unordered_map<std::int32_t, std::uint32_t> info_by_id_;
  std::unordered_set<std::int32_t> libraries_;
};

}  // namespace

// Gives null for a null value and throws for a primitive or a run of nulls, so callers walking an
// array must handle NullRun first. The pointer leads into objects and lasts only while that vector
// is unchanged.
const GraphObject* SaveGraph::target(const Value& value, std::string_view what) const {
  if (value.kind == Value::Inline) return &objects[static_cast<std::size_t>(value.bits)];
  if (value.kind == Value::Null) return nullptr;
  if (value.kind != Value::Reference) throw FormatError(fmt::format("save file: {}: expected an object", what));
  const auto it = by_id.find(static_cast<std::int32_t>(value.bits));
  if (it == by_id.end())
    throw FormatError(fmt::format("save file: {}: refers to object {}, which the file does not hold", what, value.bits));
  return &objects[it->second];
}

// Unlike target(), an absent id gives null here, leaving the caller to word the error.
const GraphObject* SaveGraph::object_by_id(std::int32_t id) const {
  const auto it = by_id.find(id);
  return it == by_id.end() ? nullptr : &objects[it->second];
}

SaveGraph read_save_graph(std::string_view bytes) { return GraphReader(bytes).read(); }

}  // namespace cadence::formats::nrbf
