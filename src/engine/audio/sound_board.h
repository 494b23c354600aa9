// The game's sounds that belong to no one scene, named in <content>/sound.json: the music each scene asks for,
// carried across scene loads and faded in and out, and the short cues (the interface's click, the stage's hurts)
// that code plays by name. Owned by the audio system (engine().audio().board()).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace cadence {

class Engine;

class SoundBoard {
 public:
  explicit SoundBoard(Engine& engine) : engine_(engine) {}

  // The table to read when it is first needed (the first scene load or cue, once the log has its listeners); a
  // missing file leaves the board silent, a bad entry is logged (file and field) and the rest of it still used.
  void set_file(std::filesystem::path file) { path_ = std::move(file); }

  // A scene was loaded: its music fades in (going on where it was if it played before) and any other fades out.
  // A scene the table does not name is silent; one it names "keep" leaves the music as it is.
  void on_scene_loaded(const Scene& scene, LoadMode mode);
  // The clip path the table gives a scene ("" for silence, "keep").
  std::string music_for(std::string_view scene);

  // Plays a cue from its start (cutting itself if it still rings); false for a name the table does not know.
  bool play_cue(std::string_view name);
  // A widget of the interface was pressed (a button, a toggle, a drop-down): its tick plays, unless the table
  // keeps that object silent (the stage's action buttons, which sound their own cues).
  void pressed(const GameObject& widget);

  // Moves the fades by real seconds (the audio clock calls this every frame).
  void advance(float real_seconds);

  // The source of the music that is fading in or playing at full level, or null in silence.
  AudioSource* music() const;
  // The source a cue plays on, once it has played.
  AudioSource* cue_source(std::string_view name) const;

 private:
  struct Track {
    std::string clip;
    Ref<AudioSource> source;
    float level = 0;   // the fade's level, 0..1
    float target = 0;  // where the fade goes
  };
  struct Cue {
    std::string clip;
    float volume = 1;
    Ref<AudioSource> source;
  };
  void load();
  GameObject* holder();
  AudioSource* add_source(const std::string& clip, const AudioMixerGroup& output, const std::string& what);
  void fade_to(const std::string& clip);

  Engine& engine_;
  std::filesystem::path path_;
  bool loaded_ = false;
  std::string file_;
  std::map<std::string, std::string, std::less<>> scene_music_;
  float fade_in_ = 1, fade_out_ = 1, music_volume_ = 1;
  AudioMixerGroup music_output_, cue_output_;
  std::vector<Track> tracks_;
  std::map<std::string, Cue, std::less<>> cues_;
  std::string press_cue_;
  std::vector<std::string> silent_widgets_;  // object paths, matched at the end of the widget's path
  Ref<GameObject> holder_;
};

}  // namespace cadence
