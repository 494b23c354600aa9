// Events a widget raises (a button's click): bindings from scene data, then listeners added at run time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/reflect.h"

namespace cadence {

class Event {
 public:
  // A call written in scene data: an operation of a component on an object, with a fixed argument.
  struct Binding {
    Ref<GameObject> target;
    const TypeInfo* type = nullptr;
    const OperationInfo* operation = nullptr;
    Arg arg;
  };

  // Runs the bindings in order, then the run-time listeners. A binding whose object is gone is skipped.
  void invoke() const;
  void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // Removes the run-time listeners; the scene-data bindings stay.
  void remove_all_listeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }

  std::vector<Binding> bindings;

 private:
  std::vector<std::function<void()>> listeners_;
};

// Written as a list of {"target": path, "component": type, "operation": name, "arg": value}.
template <>
struct FieldCodec<Event> {
  static std::string read(Event& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace cadence
