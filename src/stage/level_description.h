// Levels as designers write them: a few header lines (tempo, speed, song texts) and a row of slots, one character
// per beat (or per fraction of a beat), turned into the stage template the game loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cadence::stage {

// What a slot holds. Characters: '.' nothing, 'E' enemy, 'T' trap, 'W' wall, 'M' music start, 'S' speed change,
// 'H' health pickup, 'C' camera start, 'G' finale height marker, 'P' photo (camera end), 'X' end of the song,
// 'B' alternative cue sounds on, 'A' standard cue sounds again. Spaces and '|' only help the eye.
// One thing placed in a level: its kind letter and the slot it stands in.
struct LevelEntry {
  char kind;
  int slot;  // counted from the level's start
};

// A level as its description file gives it: the song's numbers and the entries in slot order.
struct LevelDescription {
  std::string name;    // the template's name, "Stage0"
  std::string title;   // Songname
  std::string author;  // Author
  std::string image;   // result picture resource ("" for the default)
  double bpm = 120;     // the song's tempo in beats per real second × 60
  double speed = 1;     // StartSpeedmult: the run's time scale
  double accel = 0.1;  // pitch step at a speed marker
  int background = 1;
  int slots_per_beat = 1;
  double line = -4.3;  // world x where a slot is exactly on time (the centre of the Cool band)
  int song_seconds = 0;  // SongTime; 0: from the end marker
  std::vector<LevelEntry> entries;

  // SongTime: the seconds given, or those from the music marker to the end marker.
  int song_seconds_or_measured() const;
  // The song's maximum score: 100 per obstacle and 400 for the finale photo when there is one.
  int total_score() const;
  // Level-local x of a slot: the level scrolls 9 units per beat of the song.
  double slot_x(int slot) const { return line + 9.0 * slot / slots_per_beat; }
};

// Parses a level description; throws std::runtime_error naming `source` and the line on an error.
LevelDescription parse_level(std::string_view text, std::string_view source);

// The stage template: {"object": {"name": ..., "children": [SongPlayer, MusicStarter, LevelMaker]}}.
nlohmann::ordered_json build_level_template(const LevelDescription& level);
// The template as the file the game reads: indented, with one level entry per line.
std::string level_template_text(const LevelDescription& level);

}  // namespace cadence::stage
