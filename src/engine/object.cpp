#include "engine/object.h"

#include <vector>

namespace cadence {

namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 0;
};

struct Table {
  std::vector<Slot> slots{1};  // slot 0 is never used, so index 0 is null too
  std::vector<uint32_t> free;
  size_t live = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Object::Object() {
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  Slot& s = t.slots[index];
  s.object = this;
  if (++s.generation == 0) s.generation = 1;  // skip the null generation on wrap-around
  handle_ = {index, s.generation};
  ++t.live;
}

Object::~Object() {
  Table& t = table();
  Slot& s = t.slots[handle_.index];
  s.object = nullptr;
  // Bump now, so the old handle stops matching even before the slot is reused.
  if (++s.generation == 0) s.generation = 1;
  t.free.push_back(handle_.index);
  --t.live;
}

Object* object_table::find(Handle h) {
  const Table& t = table();
  if (h.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}

size_t object_table::live_count() { return table().live; }

MissingReference::MissingReference(const std::type_info& type)
    : std::runtime_error(std::string("missing reference: the ") + type.name() + " it named has been destroyed") {}

}  // namespace cadence
