/*
 * Builds a mixer from JSON and works out on demand how loud each of its groups is. Loading turns
 * the names of parents and parameters into vector indices, so later steps follow numbers. Nothing
 * is updated per frame: a transition only stores its end points, start time and duration, and each
 * read computes the current decibels from the clock. An override hides that moving value without
 * stopping it. The field readers at the end check a mixer and a name together while scene data
 * loads.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/scene_builder.h"

namespace cadence {

// 20 dB is a factor of ten: -20 gives 0.1, -6 about 0.5, and values above 0 amplify. At -80 the
// formula would still give 0.0001, so the cut-off is what makes it exact silence.
float decibels_to_gain(float db) { return db <= -80.f ? 0.f : std::pow(10.f, db / 20.f); }

std::shared_ptr<AudioMixer> AudioMixer::from_file(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  auto m = from_json(j, file.string(), error);
  if (m) {
    std::string n = file.filename().string();
    // Cuts the suffix by its length alone, so "Main.mixer.json" becomes "Main".
    m->name_ = n.substr(0, n.size() - std::string(".mixer.json").size());
  }
  return m;
}

// {"parameters": {"Music": 0, ...}, "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master",
//  "volume": "Music"}], "snapshots": {"Story": {"Music": -6}}, "start": "Story"}
std::shared_ptr<AudioMixer> AudioMixer::from_json(const nlohmann::json& j, const std::string& file,
                                                  std::string& error) {
  // Returning from here drops the half-built mixer, so a caller gets a complete one or null with
  // the reason.
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return nullptr;
  };
  if (!j.is_object()) return fail("(top level)", "a mixer is a JSON object");
  auto m = std::make_shared<AudioMixer>();
  for (const auto& [key, value] : j.items())
    if (key != "parameters" && key != "groups" && key != "snapshots" && key != "start")
      return fail(key, "unknown key (a mixer has parameters, groups, snapshots, start)");
  // Sections are read in order of dependence, whatever their order in the file: groups and
  // snapshots look up parameters, and "start" looks up a snapshot.
  if (j.contains("parameters")) {
    if (!j["parameters"].is_object()) return fail("parameters", "expected an object of name to decibels");
    for (const auto& [name, value] : j["parameters"].items()) {
      if (!value.is_number()) return fail("parameters." + name, "expected decibels");
      Parameter p;
      p.name = name;
      // With both ends equal and a duration of 0, the value holds from the first read.
      p.from = p.to = value.get<float>();
      m->parameters_.push_back(std::move(p));
    }
  }
  if (j.contains("groups")) {
    if (!j["groups"].is_array()) return fail("groups", "expected a list");
    for (const auto& g : j["groups"]) {
      if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) return fail("groups", "each needs a \"name\"");
      Group out;
      out.name = g["name"].get<std::string>();
      for (const auto& [key, value] : g.items()) {
        if (key == "name") continue;
        if (key == "parent") {
          // The group being read is not in the list yet, so it cannot name itself. A parent's
          // index is therefore below its child's, which rules out cycles and lets the walk in
          // group_gain end.
          if (!value.is_string() || !m->has_group(value.get<std::string>()))
            return fail("groups." + out.name, "parent: expected a group listed before it");
          for (size_t i = 0; i < m->groups_.size(); ++i)
            if (m->groups_[i].name == value.get<std::string>()) out.parent = static_cast<int>(i);
        } else if (key == "volume") {
          if (!value.is_string() || m->find_parameter(value.get<std::string>()) < 0)
            return fail("groups." + out.name, "volume: expected one of the parameters");
          out.volume_parameter = m->find_parameter(value.get<std::string>());
        } else {
          return fail("groups." + out.name, "unknown key '" + key + "' (a group has name, parent, volume)");
        }
      }
      if (m->has_group(out.name)) return fail("groups", "two groups are called '" + out.name + "'");
      m->groups_.push_back(std::move(out));
    }
  }
  if (j.contains("snapshots")) {
    if (!j["snapshots"].is_object()) return fail("snapshots", "expected an object of snapshot name to values");
    for (const auto& [name, values] : j["snapshots"].items()) {
      if (!values.is_object()) return fail("snapshots." + name, "expected an object of parameter to decibels");
      Snapshot s;
      s.name = name;
      for (const auto& [param, db] : values.items()) {
        int p = m->find_parameter(param);
        if (p < 0) return fail("snapshots." + name, "no parameter '" + param + "'");
        if (!db.is_number()) return fail("snapshots." + name + "." + param, "expected decibels");
        // A snapshot may list only some parameters; a transition leaves the others alone.
        s.values.push_back({p, db.get<float>()});
      }
      m->snapshots_.push_back(std::move(s));
    }
  }
  if (j.contains("start")) {
    if (!j["start"].is_string() || !m->has_snapshot(j["start"].get<std::string>()))
      return fail("start", "expected the name of a snapshot");
    // The starting snapshot's values replace the parameters' own.
    for (const auto& s : m->snapshots_)
      if (s.name == j["start"].get<std::string>())
        for (auto [p, db] : s.values) m->parameters_[p].from = m->parameters_[p].to = db;
  }
  return m;
}

// Without an engine the clock stands at 0: a timed transition then stays at its beginning, while
// one of 0 seconds still takes effect.
double AudioMixer::now() { return Engine::exists() ? engine().time().realtime_since_startup() : 0.0; }

int AudioMixer::find_parameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

float AudioMixer::value(const Parameter& p, double t) const {
  if (p.overridden) return p.override_value;
  // Also keeps a duration of 0 away from the division below. From 0 to -6 dB over 2 seconds, half
  // a second in, f is 0.25 and the result -1.5 dB.
  if (p.duration <= 0 || t >= p.start + p.duration) return p.to;
  const double f = (t - p.start) / p.duration;
  return static_cast<float>(p.from + (p.to - p.from) * f);
}

bool AudioMixer::set_float(std::string_view name, float db) const {
  int p = find_parameter(name);
  if (p < 0) return false;
  parameters_[p].overridden = true;
  parameters_[p].override_value = db;
  return true;
}

bool AudioMixer::get_float(std::string_view name, float& db) const {
  int p = find_parameter(name);
  if (p < 0) return false;
  db = value(parameters_[p], now());
  return true;
}

bool AudioMixer::clear_float(std::string_view name) const {
  int p = find_parameter(name);
  if (p < 0) return false;
  // The value returns to where the transition has got to by now, which can be a jump.
  parameters_[p].overridden = false;
  return true;
}

bool AudioMixer::has_snapshot(std::string_view snapshot) const {
  for (const auto& s : snapshots_)
    if (s.name == snapshot) return true;
  return false;
}

bool AudioMixer::transition_to(std::string_view snapshot, float seconds) const {
  for (const auto& s : snapshots_) {
    if (s.name != snapshot) continue;
    // One clock reading for the whole snapshot keeps its parameters in step.
    const double t = now();
    for (auto [i, db] : s.values) {
      const Parameter& p = parameters_[i];
      // From wherever the snapshot side stands now, even half-way through another transition.
      const bool was_overridden = p.overridden;
      // value() would return the override, so it is lifted for this one read and then restored.
      p.overridden = false;
      // Must come before the new end, start and duration are stored, since value() reads the old
      // ones. A move from 0 to -6 dB interrupted half-way starts again from -3.
      p.from = value(p, t);
      p.overridden = was_overridden;
      p.to = db;
      p.start = t;
      p.duration = seconds > 0 ? seconds : 0;
    }
    return true;
  }
  return false;
}

bool AudioMixer::has_group(std::string_view group) const {
  for (const auto& g : groups_)
    if (g.name == group) return true;
  return false;
}

// Multiplying gains adds decibels: a group at -6 under a parent at -6 gives about 0.25, or -12 dB,
// and one silent parent silences all below it. An unknown group gives 1.
float AudioMixer::group_gain(std::string_view group) const {
  int g = -1;
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == group) g = static_cast<int>(i);
  const double t = now();
  float gain = 1;
  for (; g >= 0; g = groups_[g].parent)
    if (groups_[g].volume_parameter >= 0) gain *= decibels_to_gain(value(parameters_[groups_[g].volume_parameter], t));
  return gain;
}

void AudioMixerSnapshot::transition_to(float seconds) const {
  if (mixer) mixer->transition_to(name, seconds);
}

namespace {
// Shared by both field readers; `key` is the JSON key and also the word used in the error. An
// empty result means success, and `out` keeps its old value on any error.
template <class Out>
std::string read_part(Out& out, const nlohmann::json& j, LoadContext& ctx, const char* key,
                      bool (AudioMixer::*has)(std::string_view) const) {
  if (j.is_null()) {
    out = {};
    return {};
  }
  // Both keys are known to be present by the time the size is tested, so a size other than 2 means
  // an extra key.
  if (!j.is_object() || !j.contains("mixer") || !j["mixer"].is_string() || !j.contains(key) || !j[key].is_string() ||
      j.size() != 2)
    return std::string("expected {\"mixer\": path, \"") + key + "\": name} or null";
  std::string error;
  auto m = ctx.resources().load<AudioMixer>(j["mixer"].get<std::string>(), &error);
  if (!m) return error;
  const std::string name = j[key].get<std::string>();
  // Checked at load because group_gain would quietly answer 1 for a misspelt group.
  if (!((*m).*has)(name)) return "mixer '" + m.path() + "' has no " + key + " '" + name + "'";
  out.mixer = m;
  out.name = name;
  return {};
}
}  // namespace

std::string FieldCodec<AudioMixerSnapshot>::read(AudioMixerSnapshot& out, const nlohmann::json& j, LoadContext& ctx) {
  return read_part(out, j, ctx, "snapshot", &AudioMixer::has_snapshot);
}

std::string FieldCodec<AudioMixerGroup>::read(AudioMixerGroup& out, const nlohmann::json& j, LoadContext& ctx) {
  return read_part(out, j, ctx, "group", &AudioMixer::has_group);
}

}  // namespace cadence
