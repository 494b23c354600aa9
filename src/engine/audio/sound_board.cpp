/*
 * Reads a JSON table once, on first use, and plays music and cues from it through sources on one
 * object that outlives scene loads. A scene load only sets fade targets on the tracks; advance
 * then moves each level towards its target and writes the source's volume. Faded-out tracks stay
 * in the list paused, so their music can resume. Cues keep one source each, made on first play and
 * reused after that.
 */
#include "engine/audio/sound_board.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/resources.h"

namespace cadence {

namespace {

// Compared before fade_to is called, so it is never looked up as a clip path.
constexpr const char* kKeep = "keep";

}  // namespace

void SoundBoard::load() {
  if (loaded_) return;
  // Set before anything can fail, so a missing or malformed file is tried only once. A path given
  // by set_file after this point is not read.
  loaded_ = true;
  const std::filesystem::path& file = path_;
  if (file.empty() || !std::filesystem::exists(file)) return;
  file_ = file.string();
  nlohmann::json j;
  std::string error;
  if (!read_json_file(file, j, error) || !j.is_object()) {
    engine_.log().error(error.empty() ? file_ + ": not a JSON object" : error);
    return;
  }
  auto bad = [&](const std::string& field, const std::string& what) {
    engine_.log().error(file_ + ": " + field + ": " + what);
  };
  // An absent key or a bad value leaves `out` at its default. The type is tested first because
  // get<double>() throws on a string.
  auto number = [&](const nlohmann::json& in, const char* key, const std::string& field, float& out) {
    if (!in.contains(key)) return;
    if (!in[key].is_number() || in[key].get<double>() < 0)
      bad(field, "a number of 0 or more");
    else
      out = in[key].get<float>();
  };
  // `out` is assigned only after the mixer has loaded and is known to have the group. On any
  // failure it keeps its empty default, and AudioSource::effective_volume then applies no group
  // gain.
  auto output = [&](const nlohmann::json& in, const std::string& field, AudioMixerGroup& out) {
    if (!in.contains("output")) return;
    const auto& o = in["output"];
    if (!o.is_object() || !o.value("mixer", nlohmann::json()).is_string() ||
        !o.value("group", nlohmann::json()).is_string())
      return bad(field + ".output", "{\"mixer\": \"<mixer path>\", \"group\": \"<name>\"}");
    std::string why;
    auto mixer = engine_.resources().load<AudioMixer>(o["mixer"].get<std::string>(), &why);
    if (!mixer) return bad(field + ".output.mixer", why);
    if (!mixer->has_group(o["group"].get<std::string>()))
      return bad(field + ".output.group", "mixer " + mixer.path() + " has no group \"" + o["group"].get<std::string>() + "\"");
    out = {mixer, o["group"].get<std::string>()};
  };

  if (j.contains("music")) {
    const auto& m = j["music"];
    if (!m.is_object()) {
      bad("music", "an object");
    } else {
      output(m, "music", music_output_);
      number(m, "fade_in_seconds", "music.fade_in_seconds", fade_in_);
      number(m, "fade_out_seconds", "music.fade_out_seconds", fade_out_);
      number(m, "volume", "music.volume", music_volume_);
      if (m.contains("scenes") && m["scenes"].is_object()) {
        for (const auto& [scene, clip] : m["scenes"].items()) {
          if (!clip.is_string())
            bad("music.scenes." + scene, "a clip path, or \"keep\"");
          else
            scene_music_[scene] = clip.get<std::string>();
        }
      } else if (m.contains("scenes")) {
        bad("music.scenes", "an object of scene name to clip path");
      }
    }
  }
  if (j.contains("presses")) {
    const auto& p = j["presses"];
    if (!p.is_object() || !p.value("cue", nlohmann::json()).is_string()) {
      bad("presses", "{\"cue\": \"<cue name>\", \"silent\": [\"<object path>\", ...]}");
    } else {
      press_cue_ = p["cue"].get<std::string>();
      for (const auto& path : p.value("silent", nlohmann::json::array()))
        if (path.is_string())
          silent_widgets_.push_back(path.get<std::string>());
        else
          bad("presses.silent", "object paths");
    }
  }
  if (j.contains("cues")) {
    const auto& c = j["cues"];
    if (!c.is_object()) {
      bad("cues", "an object");
    } else {
      output(c, "cues", cue_output_);
      if (c.contains("sounds") && c["sounds"].is_object()) {
        for (const auto& [name, cue] : c["sounds"].items()) {
          const std::string field = "cues.sounds." + name;
          if (!cue.is_object() || !cue.value("clip", nlohmann::json()).is_string()) {
            bad(field, "{\"clip\": \"<clip path>\", \"volume\": 0..1}");
            continue;
          }
          Cue entry;
          entry.clip = cue["clip"].get<std::string>();
          number(cue, "volume", field + ".volume", entry.volume);
          cues_[name] = std::move(entry);
        }
      } else if (c.contains("sounds")) {
        bad("cues.sounds", "an object of cue name to {\"clip\", \"volume\"}");
      }
    }
  }
}

std::string SoundBoard::music_for(std::string_view scene) {
  load();
  auto it = scene_music_.find(scene);
  return it == scene_music_.end() ? std::string() : it->second;
}

GameObject* SoundBoard::holder() {
  // The reference reads as null once the object is gone, and a new holder is made then. Sources
  // that lived on the old one are lost with it, which is why tracks and cues check theirs before
  // use.
  if (GameObject* h = holder_.get()) return h;
  GameObject& h = engine_.create_object("SoundBoard");
  engine_.scenes().dont_destroy_on_load(h);
  holder_ = &h;
  return &h;
}

AudioSource* SoundBoard::add_source(const std::string& clip, const AudioMixerGroup& output, const std::string& what) {
  std::string why;
  auto resource = engine_.resources().load<AudioClip>(clip, &why);
  if (!resource) {
    engine_.log().error(file_ + ": " + what + ": " + why);
    return nullptr;
  }
  auto& source = holder()->add_component<AudioSource>();
  // The callers start the source themselves, after setting its volume and, for music, its loop.
  source.play_on_awake = false;
  source.output = output;
  source.set_clip(resource);
  return &source;
}

void SoundBoard::on_scene_loaded(const Scene& scene, LoadMode mode) {
  if (mode != LoadMode::Single) return;  // an additive scene plays under what is there
  const std::string clip = music_for(scene.name());
  if (clip == kKeep) return;
  fade_to(clip);
}

void SoundBoard::fade_to(const std::string& clip) {
  // Tracks whose source went with their object (the survivors torn down) are forgotten.
  std::erase_if(tracks_, [](const Track& t) { return !t.source; });
  // An empty clip asks for silence: it counts as found, so every track's target becomes 0 and no
  // source is added.
  bool found = clip.empty();
  for (Track& t : tracks_) {
    const bool wanted = t.clip == clip;
    t.target = wanted ? 1.0f : 0.0f;
    if (!wanted) continue;
    found = true;
    // Back to music heard before: it goes on from where it faded out instead of starting over.
    AudioSource* s = t.source.get();
    if (s->is_paused())
      s->un_pause();
    else if (!s->is_playing())
      s->play();
  }
  if (found) return;
  // Reached only when no track has this clip, which keeps clips unique in tracks_.
  AudioSource* s = add_source(clip, music_output_, "music for this scene");
  if (!s) return;
  s->loop = true;
  // Starts silent to match the track's level of 0; advance raises both from the next step on.
  s->volume = 0;
  s->play();
  tracks_.push_back({clip, s, 0.0f, 1.0f});
}

bool SoundBoard::play_cue(std::string_view name) {
  load();
  auto it = cues_.find(name);
  if (it == cues_.end()) return false;
  Cue& cue = it->second;
  AudioSource* s = cue.source.get();
  // No source yet, or its object is gone: make one. Otherwise the same source is played again,
  // which cuts off what still rings.
  if (!s) {
    s = add_source(cue.clip, cue_output_, "cues.sounds." + it->first);
    if (!s) return false;
    cue.source = s;
  }
  s->volume = cue.volume;
  s->play();
  return true;
}

void SoundBoard::pressed(const GameObject& widget) {
  load();
  if (press_cue_.empty()) return;
  const std::string path = widget.path();
  // An entry matches the whole path or its tail from a slash on: "HUD/Jump" silences
  // "Stage/HUD/Jump", while "Jump" does not silence "Stage/LongJump".
  for (const std::string& quiet : silent_widgets_)
    if (path == quiet || (path.size() > quiet.size() && path.ends_with(quiet) &&
                          path[path.size() - quiet.size() - 1] == '/'))
      return;
  if (!play_cue(press_cue_)) {
    engine_.log().error(file_ + ": presses.cue: no cue \"" + press_cue_ + "\" in cues.sounds");
    press_cue_.clear();  // said once
  }
}

void SoundBoard::advance(float real_seconds) {
  for (Track& t : tracks_) {
    AudioSource* s = t.source.get();
    // A track at its target is left alone, so its volume is not rewritten between fades.
    if (!s || t.level == t.target) continue;
    const float seconds = t.target > t.level ? fade_in_ : fade_out_;
    // The fade time covers the full range from 0 to 1: with 2 s and a 0.1 s frame the step is
    // 0.05, so a fade turned round at level 0.5 needs only 1 s to get back. A time of 0 gives a
    // step of 1, which finishes in one call.
    const float step = seconds > 0 ? real_seconds / seconds : 1.0f;
    t.level = t.target > t.level ? std::min(t.target, t.level + step) : std::max(t.target, t.level - step);
    if (std::abs(t.level - t.target) < 1e-4f) t.level = t.target;  // the last step lands on the target exactly
    // The level is kept apart from the source's volume, so the fade still runs from 0 to 1
    // whatever the table's music volume is.
    s->volume = t.level * music_volume_;
    // Faded out, it holds its place for a scene that asks for it again.
    if (t.level == 0) s->pause();
  }
}

AudioSource* SoundBoard::music() const {
  // fade_to leaves at most one track with a target above 0, so the first hit is the only one.
  // Music fading out is not reported, even while it can still be heard.
  for (const Track& t : tracks_)
    if (t.target > 0) return t.source.get();
  return nullptr;
}

AudioSource* SoundBoard::cue_source(std::string_view name) const {
  // Does not load the table, so before the first scene load or cue this finds nothing.
  auto it = cues_.find(name);
  return it == cues_.end() ? nullptr : it->second.source.get();
}

}  // namespace cadence
