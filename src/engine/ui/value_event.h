// An event that carries the widget's new value (a toggle's state, a slider's value, a drop-down's choice):
// scene-data calls with their fixed arguments first, then run-time listeners, which are handed the value.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"

namespace cadence {

// Logs a listener that threw; the other listeners still run.
void report_listener_failure(const std::exception& e);

template <class T>
class ValueEvent {
 public:
  // Runs the scene-data calls in order, then the listeners with `value`.
  void invoke(const T& value) const {
    calls.invoke();
    auto now = listeners_;  // a listener may add or remove listeners
    for (const auto& l : now) {
      try {
        l(value);
      } catch (const std::exception& e) {
        report_listener_failure(e);
      }
    }
  }
  void add_listener(std::function<void(const T&)> listener) { listeners_.push_back(std::move(listener)); }
  // Removes the run-time listeners; the scene-data calls stay.
  void remove_all_listeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }

  // The calls written in scene data.
  Event calls;

 private:
  std::vector<std::function<void(const T&)>> listeners_;
};

// Written like an Event: a list of {"target", "component", "operation", "arg"}.
template <class T>
struct FieldCodec<ValueEvent<T>> {
  static std::string read(ValueEvent<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    return FieldCodec<Event>::read(out.calls, j, ctx);
  }
};

}  // namespace cadence
