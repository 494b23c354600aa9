/*
 * Finds registered behaviour types by name and builds instances from controller JSON. Making one
 * creates the object, then hands each key's value to the reader registered for that field. A
 * reader can fail through the text it returns or through the context it is given, and the first
 * failure ends the work.
 */
#include "engine/animation/state_machine_behaviour.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cadence {

const BehaviourField* BehaviourInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

BehaviourRegistry& BehaviourRegistry::global() {
  static BehaviourRegistry r;
  return r;
}

const BehaviourInfo* BehaviourRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

namespace {
// Behaviours live in shared controller data, so they can name resources but no object of a scene.
class BehaviourContext : public LoadContext {
 public:
  std::string error;
  void resolve_later(std::string path, std::function<std::string(GameObject&)>) override {
    if (error.empty()) error = "a state behaviour cannot refer to a scene object ('" + path + "')";
  }
  Resources& resources() override {
    if (!Engine::exists()) throw std::logic_error("state behaviour fields that name resources need a running engine");
    return engine().resources();
  }
};
}  // namespace

std::string BehaviourRegistry::make(const BehaviourInfo& type, const nlohmann::json& j,
                                    std::unique_ptr<StateMachineBehaviour>& out) {
  auto b = type.create();
  b->type_ = &type;
  BehaviourContext ctx;
  for (const auto& [key, value] : j.items()) {
    if (key == "type") continue;
    const BehaviourField* f = type.field(key);
    if (!f) return type.name + "." + key + ": unknown field";
    std::string err = f->read(*b, value, ctx);
    // A reader that asked for a scene object may still return success, so the error kept by the
    // context is checked after each field.
    if (err.empty()) err = ctx.error;
    if (!err.empty()) return type.name + "." + key + ": " + err;
  }
  // Assigned only once all fields are read, so after an error the caller's pointer still holds
  // what it held before.
  out = std::move(b);
  return {};
}

}  // namespace cadence
