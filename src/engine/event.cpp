/*
 * Loads an event's calls from JSON and runs them when the event fires. Reading checks each entry,
 * looks up its type and operation and stores its argument, but targets and object arguments are
 * filled in by callbacks that the load context runs later. Until its callback has run, a binding
 * has no target and firing passes over it. A standard exception from one call is reported and the
 * next call still runs.
 */
#include "engine/event.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cadence {

void Event::invoke() const {
  // Copies, so a call may change the event (add listeners, reload the scene) without harm.
  auto bindings_now = bindings;
  auto listeners_now = listeners_;
  for (const auto& b : bindings_now) {
    // Fetched anew for each binding, so a target that has gone since an earlier call is skipped.
    GameObject* target = b.target.get();
    if (!target || !b.operation) continue;
    for (const auto& c : target->components()) {
      if (&c->type() != b.type) continue;
      try {
        b.operation->call(*c, b.arg);
      } catch (const std::exception& e) {
        engine().report(e, *c, b.operation->name);
      }
      // The first component of the type gets the call. Stopping here also keeps the loop off a
      // component list that the call may have changed.
      break;
    }
  }
  for (const auto& l : listeners_now) {
    try {
      l();
    } catch (const std::exception& e) {
      engine().log().error(std::string("an event listener failed: ") + e.what());
    }
  }
}

namespace {
std::string read_arg(ArgKind kind, const nlohmann::json& j, Event& out, size_t index, LoadContext& ctx) {
  Arg& arg = out.bindings[index].arg;
  auto wrong = [&] { return std::string("operation takes ") + arg_kind_name(kind) + ", \"arg\" is " + json_kind(j); };
  switch (kind) {
    // A missing "arg" arrives here as null, which suits this kind, while a Bool operation without
    // one is refused.
    case ArgKind::None: return j.is_null() ? "" : "operation takes no argument, \"arg\" is " + json_kind(j);
    case ArgKind::Bool:
      if (!j.is_boolean()) return wrong();
      arg.value = j.get<bool>();
      return {};
    case ArgKind::Int:
      if (!j.is_number_integer()) return wrong();
      arg.value = j.get<int>();
      return {};
    case ArgKind::Float:
      if (!j.is_number()) return wrong();
      arg.value = j.get<float>();
      return {};
    case ArgKind::String:
      if (!j.is_string()) return wrong();
      arg.value = j.get<std::string>();
      return {};
    case ArgKind::Object:
      if (j.is_null()) return {};
      if (!j.is_string()) return wrong();
      // The callback finds the element by index when it runs, so the event must stay at its
      // address until then.
      ctx.resolve_later(j.get<std::string>(), [&out, index](GameObject& o) {
        out.bindings[index].arg.value = Ref<GameObject>(&o);
        return std::string();
      });
      return {};
  }
  return {};
}
}  // namespace

// Stops at the first bad entry, leaving those before it filled in. A bad second entry gives a text
// starting with "[1]: ".
std::string FieldCodec<Event>::read(Event& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array()) return "expected a list of calls, got " + json_kind(j);
  out.bindings.assign(j.size(), {});  // sized once: later resolution writes into these elements
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& b = j[i];
    std::string at = "[" + std::to_string(i) + "]: ";
    if (!b.is_object()) return at + "expected {\"target\", \"component\", \"operation\", \"arg\"}, got " + json_kind(b);
    for (const auto& [key, value] : b.items())
      if (key != "target" && key != "component" && key != "operation" && key != "arg")
        return at + "unknown key '" + key + "'";
    if (!b.contains("target") || !b["target"].is_string()) return at + "\"target\" must be an object path";
    if (!b.contains("component") || !b["component"].is_string()) return at + "\"component\" must be a type name";
    if (!b.contains("operation") || !b["operation"].is_string()) return at + "\"operation\" must be a name";
    std::string type_name = b["component"].get<std::string>(), op_name = b["operation"].get<std::string>();
    std::string unknown;
    const TypeInfo* type = TypeRegistry::global().find(type_name, &unknown);
    if (!type) return at + unknown;
    const OperationInfo* op = type->operation(op_name);
    if (!op) return at + type_name + " has no operation '" + op_name + "'";
    out.bindings[i].type = type;
    out.bindings[i].operation = op;
    if (auto err = read_arg(op->arg, b.value("arg", nlohmann::json()), out, i, ctx); !err.empty()) return at + err;
    std::string path = b["target"].get<std::string>();
    // The target is set only if the object has the component, so a failed match leaves a binding
    // that invoke skips. Type and path are copied because these locals end with the loop pass.
    ctx.resolve_later(path, [&out, i, type, path](GameObject& o) -> std::string {
      for (const auto& c : o.components())
        if (&c->type() == type) {
          out.bindings[i].target = &o;
          return {};
        }
      return "'" + path + "' has no " + type->name + " component";
    });
  }
  return {};
}

}  // namespace cadence
