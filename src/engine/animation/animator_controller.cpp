/*
 * Turns a controller's JSON into the parameters, layers, states and transitions an Animator runs,
 * and refuses the file at the first thing it does not understand. from_file() parses the file and
 * names the controller; from_json() reads the parameters, then the layers, where a layer's states
 * are read before the transitions that name them. A last sweep checks the parameters that states
 * and transitions mention. On failure the readers return false or null with the reason in `error`,
 * so Animator can rely on the names in a loaded controller.
 */
#include "engine/animation/animator_controller.h"

#include <fstream>
#include <sstream>

#include "engine/animation/state_machine_behaviour.h"
#include "engine/scene_builder.h"

namespace cadence {

// The 32-bit FNV-1a hash: xor first, then multiply, in unsigned arithmetic that wraps on overflow.
// The result may be negative once cast. It works on bytes, so upper and lower case differ.
int32_t string_to_hash(std::string_view text) {
  uint32_t h = 2166136261u;
  // unsigned char keeps bytes above 127 from being sign-extended, which would change the upper
  // bits of h.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

// Names are unique within a loaded layer, as read_layer() refuses a second one, so the first match
// is the one; -1 means no such state.
int AnimatorLayerDef::find(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return static_cast<int>(i);
  return -1;
}

int AnimatorController::find_parameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::from_file(const std::filesystem::path& file,
                                                                  std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  auto c = from_json(j, file.string(), error);
  if (c) {
    std::string stem = file.filename().string();
    // "hero.controller.json" becomes "hero". The ending is cut by length without a look at it, so
    // the file name is expected to have it.
    c->name = stem.substr(0, stem.size() - std::string(".controller.json").size());
  }
  return c;
}

namespace {

struct Reader {
  const std::string& file;
  std::string& error;
  // Returns false so a reader can report and give up in one statement; from_json() adds a comma
  // and nullptr to return null instead.
  bool fail(const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return false;
  }
};

bool read_state(const nlohmann::json& j, const std::string& where, AnimatorStateDef& s, Reader& r) {
  if (!j.is_object()) return r.fail(where, "a state is a JSON object");
  if (!j.contains("name") || !j["name"].is_string()) return r.fail(where, "a state needs a \"name\"");
  s.name = j["name"].get<std::string>();
  const std::string at = where + " '" + s.name + "'";
  // A key not listed here fails the load, so a misspelt setting does not pass unnoticed. Of the
  // three skipped, the name is checked above, behaviours below and transitions in
  // read_transitions().
  for (const auto& [key, value] : j.items()) {
    if (key == "name" || key == "transitions" || key == "behaviours") continue;
    if (key == "length") {
      if (!value.is_number() || value.get<float>() < 0) return r.fail(at, "length: expected seconds, 0 or more");
      s.length = value.get<float>();
    } else if (key == "loop") {
      if (!value.is_boolean()) return r.fail(at, "loop: expected true or false");
      s.loop = value.get<bool>();
    } else if (key == "speed") {
      if (!value.is_number()) return r.fail(at, "speed: expected a number");
      s.speed = value.get<float>();
    } else if (key == "speed_parameter") {
      if (!value.is_string()) return r.fail(at, "speed_parameter: expected a parameter name");
      s.speed_parameter = value.get<std::string>();
    } else if (key == "clip") {
      if (!value.is_string()) return r.fail(at, "clip: expected a string");
      s.clip = value.get<std::string>();
    } else if (key == "frames") {
      if (!value.is_array()) return r.fail(at, "frames: expected a list of sprite paths");
      for (const auto& f : value) {
        if (!f.is_string() || f.get<std::string>().empty()) return r.fail(at, "frames: expected a list of sprite paths");
        s.frames.push_back(f.get<std::string>());
      }
    } else {
      return r.fail(at, "unknown key '" + key +
                            "' (a state has name, length, loop, speed, speed_parameter, clip, frames, transitions, "
                            "behaviours)");
    }
  }
  if (j.contains("behaviours")) {
    const auto& list = j["behaviours"];
    if (!list.is_array()) return r.fail(at, "behaviours: expected a list");
    for (const auto& b : list) {
      if (!b.is_object() || !b.contains("type") || !b["type"].is_string())
        return r.fail(at, "behaviours: each needs a \"type\"");
      const std::string type = b["type"].get<std::string>();
      const BehaviourInfo* info = BehaviourRegistry::global().find(type);
      if (!info) return r.fail(at, "behaviours: unknown state behaviour type '" + type + "'");
      std::unique_ptr<StateMachineBehaviour> probe;  // checks the fields now, so a bad file fails at load
      if (std::string err = BehaviourRegistry::make(*info, b, probe); !err.empty()) return r.fail(at, err);
      // The probe is thrown away. What is kept is the type and a shared copy of the JSON, from
      // which Animator::bind() makes separate behaviour objects for each animator.
      s.behaviours.push_back({info, std::make_shared<const nlohmann::json>(b)});
    }
  }
  return true;
}

// Transitions name states of their layer, so they are read once every state is known.
bool read_transitions(const nlohmann::json& j, const std::string& where, AnimatorLayerDef& layer,
                      AnimatorStateDef& s, Reader& r) {
  if (!j.contains("transitions")) return true;
  const std::string at = where + " '" + s.name + "'";
  const auto& list = j["transitions"];
  if (!list.is_array()) return r.fail(at, "transitions: expected a list");
  for (const auto& t : list) {
    if (!t.is_object() || !t.contains("to") || !t["to"].is_string())
      return r.fail(at, "transitions: each needs \"to\", a state name");
    AnimatorTransitionDef d;
    // Stored as an index, which change_state() later writes straight into the layer. A state may
    // name itself or one further down the list.
    d.to = layer.find(t["to"].get<std::string>());
    if (d.to < 0) return r.fail(at, "transitions: no state '" + t["to"].get<std::string>() + "' in this layer");
    for (const auto& [key, value] : t.items()) {
      if (key == "to") continue;
      if (key == "trigger") {
        if (!value.is_string()) return r.fail(at, "transitions: trigger: expected a parameter name");
        d.trigger = value.get<std::string>();
      } else if (key == "on_end") {
        if (!value.is_boolean()) return r.fail(at, "transitions: on_end: expected true or false");
        // on_end is short for exit_time 1 and gives way to an explicit one whichever key comes
        // first: on_end true with exit_time 0.8 ends as 0.8. A negative exit_time means unset,
        // which is why the file may not hold one.
        if (value.get<bool>() && d.exit_time < 0) d.exit_time = 1;
      } else if (key == "exit_time") {
        if (!value.is_number() || value.get<float>() < 0)
          return r.fail(at, "transitions: exit_time: expected a normalized time, 0 or more");
        d.exit_time = value.get<float>();
      } else {
        return r.fail(at, "transitions: unknown key '" + key + "' (to, trigger, on_end, exit_time)");
      }
    }
    // Without a condition advance_layer() would take the transition as soon as it looked at it. An
    // on_end of false alone, or an empty trigger name, ends here too.
    if (d.trigger.empty() && d.exit_time < 0)
      return r.fail(at, "transitions: a transition needs a trigger, on_end or exit_time");
    s.transitions.push_back(d);
  }
  return true;
}

bool read_layer(const nlohmann::json& j, const std::string& where, AnimatorLayerDef& layer, Reader& r) {
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return r.fail(where, "a layer needs a non-empty \"states\" list");
  const auto& states = j["states"];
  for (const auto& sj : states) {
    AnimatorStateDef s;
    if (!read_state(sj, where + ": state", s, r)) return false;
    if (layer.find(s.name) >= 0) return r.fail(where, "two states are called '" + s.name + "'");
    // Needs layer.name, so the caller sets that before read_layer(). The text hashed is, for
    // example, "Base Layer.Run".
    s.full_path_hash = string_to_hash(layer.name + "." + s.name);
    s.short_name_hash = string_to_hash(s.name);
    layer.states.push_back(std::move(s));
  }
  // The first loop adds exactly one state per entry or fails, so states[i] and layer.states[i] are
  // the same state.
  for (size_t i = 0; i < states.size(); ++i)
    if (!read_transitions(states[i], where + ": state", layer, layer.states[i], r)) return false;
  if (j.contains("default")) {
    if (!j["default"].is_string() || layer.find(j["default"].get<std::string>()) < 0)
      return r.fail(where, "default: expected the name of one of its states");
    layer.default_state = layer.find(j["default"].get<std::string>());
  }
  return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::from_json(const nlohmann::json& j, const std::string& file,
                                                                  std::string& error) {
  Reader r{file, error};
  if (!j.is_object()) return r.fail("(top level)", "a controller is a JSON object"), nullptr;
  auto c = std::make_shared<AnimatorController>();
  for (const auto& [key, value] : j.items())
    if (key != "parameters" && key != "layers" && key != "states" && key != "default")
      return r.fail(key, "unknown key (a controller has parameters, and layers or states with a default)"), nullptr;
  if (j.contains("parameters")) {
    const auto& list = j["parameters"];
    if (!list.is_array()) return r.fail("parameters", "expected a list"), nullptr;
    for (const auto& p : list) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
          !p["type"].is_string())
        return r.fail("parameters", "each needs a \"name\" and a \"type\""), nullptr;
      AnimatorParameterDef d;
      d.name = p["name"].get<std::string>();
      const std::string type = p["type"].get<std::string>();
      if (type == "float") d.type = AnimatorParameterType::Float;
      else if (type == "int") d.type = AnimatorParameterType::Int;
      else if (type == "bool") d.type = AnimatorParameterType::Bool;
      else if (type == "trigger") d.type = AnimatorParameterType::Trigger;
      else return r.fail("parameters." + d.name, "type: expected float, int, bool or trigger"), nullptr;
      if (p.contains("default")) {
        const auto& v = p["default"];
        // Either form fits the four parameter types, since values are kept as floats: true on a
        // trigger starts it set, and 2.7 on an int is read back as 2 by get_int().
        if (v.is_boolean()) d.default_value = v.get<bool>() ? 1.f : 0.f;
        else if (v.is_number()) d.default_value = v.get<float>();
        else return r.fail("parameters." + d.name, "default: expected a number or true/false"), nullptr;
      }
      // find_parameter() returns the first match, so a second parameter of that name could not be
      // reached.
      if (c->find_parameter(d.name) >= 0) return r.fail("parameters", "two parameters are called '" + d.name + "'"), nullptr;
      c->parameters.push_back(std::move(d));
    }
  }
  // Equal means both are there or neither is; exactly one must be.
  if (j.contains("layers") == j.contains("states"))
    return r.fail("(top level)", "a controller has either \"layers\" or, for one layer, \"states\""), nullptr;
  if (j.contains("states")) {
    AnimatorLayerDef layer;
    layer.name = "Base Layer";
    // The short form is wrapped as a layer object so that read_layer() serves both forms.
    nlohmann::json one = {{"states", j["states"]}};
    if (j.contains("default")) one["default"] = j["default"];
    if (!read_layer(one, "states", layer, r)) return nullptr;
    c->layers.push_back(std::move(layer));
  } else {
    const auto& list = j["layers"];
    if (!list.is_array() || list.empty()) return r.fail("layers", "expected a non-empty list"), nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& lj = list[i];
      const std::string where = "layers[" + std::to_string(i) + "]";
      if (!lj.is_object()) return r.fail(where, "a layer is a JSON object"), nullptr;
      for (const auto& [key, value] : lj.items())
        if (key != "name" && key != "states" && key != "default")
          return r.fail(where, "unknown key '" + key + "' (a layer has name, states, default)"), nullptr;
      // Checked first because value() below throws on a name of another type.
      if (lj.contains("name") && !lj["name"].is_string()) return r.fail(where, "name: expected a string"), nullptr;
      AnimatorLayerDef layer;
      // Unnamed layers are called "Base Layer", "Layer 1", "Layer 2" by position. The name goes
      // into full_path_hash, so moving an unnamed layer changes its states' hashes.
      layer.name = lj.value("name", i == 0 ? std::string("Base Layer") : "Layer " + std::to_string(i));
      if (!read_layer(lj, where, layer, r)) return nullptr;
      c->layers.push_back(std::move(layer));
    }
  }
  // Done here because the state readers do not see the controller's parameters. Animator relies on
  // it: effective_speed() and info() index values_ with the result of find_parameter() unchecked.
  for (const auto& layer : c->layers)
    for (const auto& s : layer.states) {
      if (!s.speed_parameter.empty()) {
        int p = c->find_parameter(s.speed_parameter);
        if (p < 0 || c->parameters[p].type != AnimatorParameterType::Float)
          return r.fail("state '" + s.name + "'", "speed_parameter: no float parameter '" + s.speed_parameter + "'"),
                 nullptr;
      }
      for (const auto& t : s.transitions)
        if (!t.trigger.empty()) {
          // advance_layer() takes an index of -1 to mean a transition without a trigger, so an
          // unknown name let through would make the transition go ahead without one.
          int p = c->find_parameter(t.trigger);
          if (p < 0 || c->parameters[p].type != AnimatorParameterType::Trigger)
            return r.fail("state '" + s.name + "'", "transitions: no trigger parameter '" + t.trigger + "'"), nullptr;
        }
    }
  return c;
}

}  // namespace cadence
