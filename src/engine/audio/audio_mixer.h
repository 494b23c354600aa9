// The audio mixer: groups that sources play into, named decibel parameters (exposed to the game's code) that set
// group levels, and snapshots that move parameters to stored values over a transition time on the real-time clock.
// Loaded from "<path>.mixer.json". A loaded mixer is the live desk: every holder of the resource shares its
// parameters, which is why its operations work through a const resource.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/reflect.h"
#include "engine/resources.h"

namespace cadence {

class AudioMixer {
 public:
  static constexpr const char* kind = "audio mixer";
  static std::vector<std::string> extensions() { return {".mixer.json"}; }
  static std::shared_ptr<AudioMixer> from_file(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<AudioMixer> from_json(const nlohmann::json& j, const std::string& file, std::string& error);

  struct Group {
    std::string name;
    int parent = -1;
    int volume_parameter = -1;  // the parameter that sets this group's level, or -1 (0 dB)
  };

  const std::string& name() const { return name_; }

  // --- Parameters, in decibels. False for a name the mixer does not expose.
  // Setting a parameter takes it away from the snapshots until clear_float gives it back.
  bool set_float(std::string_view name, float db) const;
  bool get_float(std::string_view name, float& db) const;
  bool clear_float(std::string_view name) const;

  // Moves every parameter the snapshot stores from where it is now to the stored value, linearly in decibels over
  // `seconds` of real time (at once for 0). False for an unknown snapshot.
  bool transition_to(std::string_view snapshot, float seconds) const;
  bool has_snapshot(std::string_view snapshot) const;

  // The group's level as a gain factor (1 = as recorded), through its parents; -80 dB and below is silence.
  float group_gain(std::string_view group) const;
  bool has_group(std::string_view group) const;
  const std::vector<Group>& groups() const { return groups_; }

 private:
  struct Parameter {
    std::string name;
    // The snapshot-driven value: from `from` at `start` to `to` over `duration` seconds of real time.
    mutable float from = 0, to = 0;
    mutable double start = 0, duration = 0;
    mutable bool overridden = false;
    mutable float override_value = 0;
  };
  struct Snapshot {
    std::string name;
    std::vector<std::pair<int, float>> values;  // parameter index, decibels
  };
  int find_parameter(std::string_view name) const;
  float value(const Parameter& p, double now) const;
  static double now();

  std::string name_;
  std::vector<Parameter> parameters_;
  std::vector<Group> groups_;
  std::vector<Snapshot> snapshots_;
};

// One snapshot of a mixer, as scene data names it: {"mixer": "<mixer path>", "snapshot": "<name>"}.
struct AudioMixerSnapshot {
  Resource<AudioMixer> mixer;
  std::string name;
  explicit operator bool() const { return static_cast<bool>(mixer); }
  // Moves the mixer to this snapshot over `seconds` of real time.
  void transition_to(float seconds) const;
};

// One group of a mixer, the output of an audio source: {"mixer": "<mixer path>", "group": "<name>"}.
struct AudioMixerGroup {
  Resource<AudioMixer> mixer;
  std::string name;
  explicit operator bool() const { return static_cast<bool>(mixer); }
};

template <>
struct FieldCodec<AudioMixerSnapshot> {
  static std::string read(AudioMixerSnapshot& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<AudioMixerGroup> {
  static std::string read(AudioMixerGroup& out, const nlohmann::json& j, LoadContext& ctx);
};

// Decibels to a gain factor, with -80 dB and below as silence.
float decibels_to_gain(float db);

}  // namespace cadence
