// An animation state machine as data: parameters, layers of named states with their lengths, loop flags, speeds,
// transitions (on a trigger, at the end, or both) and attached behaviours. Loaded from "<path>.controller.json";
// shared by every animator that uses it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace cadence {

struct BehaviourInfo;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float default_value = 0;  // bools and triggers: 0 or 1
};

struct AnimatorTransitionDef {
  int to = -1;               // state index in the same layer
  std::string trigger;       // empty: no trigger needed
  float exit_time = -1;      // normalized time at which it may be taken; below 0: any time (needs a trigger)
};

struct AnimatorBehaviourDef {
  const BehaviourInfo* type = nullptr;
  std::shared_ptr<const nlohmann::json> fields;  // the description, checked when the controller was loaded
};

struct AnimatorStateDef {
  std::string name;
  float length = 1;              // seconds of one pass at speed 1
  bool loop = false;
  float speed = 1;
  std::string speed_parameter;   // a float parameter multiplying speed, or empty
  std::string clip;              // what the front-end draws for this state (free text for it), may be empty
  // Sprite paths the state shows in turn on its object's sprite renderer, evenly over its length (a flip book).
  std::vector<std::string> frames;
  int32_t full_path_hash = 0;    // hash of "<layer>.<state>"
  int32_t short_name_hash = 0;   // hash of "<state>"
  std::vector<AnimatorTransitionDef> transitions;
  std::vector<AnimatorBehaviourDef> behaviours;
};

struct AnimatorLayerDef {
  std::string name;
  int default_state = 0;
  std::vector<AnimatorStateDef> states;
  // Index of the state of that name, or -1.
  int find(std::string_view state) const;
};

struct AnimatorController {
  static constexpr const char* kind = "animator controller";
  static std::vector<std::string> extensions() { return {".controller.json"}; }
  static std::shared_ptr<AnimatorController> from_file(const std::filesystem::path& file, std::string& error);
  // Reads a controller description; `file` names it in messages.
  static std::shared_ptr<AnimatorController> from_json(const nlohmann::json& j, const std::string& file,
                                                       std::string& error);

  std::string name;
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorLayerDef> layers;
  int find_parameter(std::string_view name) const;
};

// The 32-bit hash animators give state names (FNV-1a); tools that refer to states by hash use the same one.
int32_t string_to_hash(std::string_view text);

}  // namespace cadence
