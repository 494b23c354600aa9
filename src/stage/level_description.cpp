/*
 * Reads a level written as text and turns it into the JSON template of a stage. `parse_level`
 * takes setting lines up to the `slots` line, then rows of slot characters, and throws a
 * runtime_error naming the source on any input it refuses. `build_level_template` relies on those
 * checks: it looks up a template for each entry, places it by its slot number and adds the song,
 * score and speed values. `level_template_text` prints the same tree with one obstacle per line.
 */
#include "stage/level_description.h"

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "formats/utf8.h"

namespace cadence::stage {

namespace {

// The template each slot kind places, under "LevelMaker", at the slot's x.
const char* template_for(char kind) {
  // Also serves as the test for a valid slot kind: `parse_level` refuses a character that gives
  // null here, so the template builder gets a name for each parsed entry. A new kind needs a case
  // here before a level can use it.
  switch (kind) {
    case 'E': return "Stage/Enemy";
    case 'T': return "Stage/Trap";
    case 'W': return "Stage/Wall";
    case 'M': return "Stage/MusicMarker";
    case 'S': return "Stage/SpeedMarker";
    case 'H': return "Stage/Health";
    case 'C': return "Stage/CameraStart";
    case 'G': return "Stage/HeightMarker";
    case 'P': return "Stage/CameraEnd";
    case 'X': return "Stage/EndMarker";
    case 'B': return "Stage/SoundB";
    case 'A': return "Stage/SoundA";
    default: return nullptr;
  }
}

std::string unquote(std::string s, const std::function<void(std::string_view)>& fail) {
  // The length is tested first because a lone quote is both front and back. `fail` has to throw:
  // if it returned, the substr below would run on text that is too short.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') fail("text values are written in double quotes");
  return s.substr(1, s.size() - 2);
}

// Rounded to four decimals, so the committed numbers read as written (139.7, not 139.70000000000002).
double round4(double v) { return std::round(v * 10000) / 10000; }

}  // namespace

namespace {

// The seconds of real time from the music marker to the end marker, before rounding up.
double measured_seconds(const LevelDescription& level) {
  int music_slot = 0, end_slot = 0;
  for (const auto& e : level.entries) {
    if (e.kind == 'M') music_slot = e.slot;
    if (e.kind == 'X') end_slot = e.slot;
  }
  // The cast keeps the fraction of a beat. With 'M' at slot 8, 'X' at slot 248, 4 slots per beat
  // and 120 bpm, this is 60 beats, or 30 seconds. An end before the start gives a negative result,
  // which `parse_level` refuses.
  double beats = static_cast<double>(end_slot - music_slot) / level.slots_per_beat;
  return beats * 60.0 / level.bpm;
}

}  // namespace

// A positive `seconds` setting wins; otherwise the measured time is rounded up, so 30.2 becomes
// 31. The cast to int needs the upper limit that `parse_level` checks.
int LevelDescription::song_seconds_or_measured() const {
  if (song_seconds > 0) return song_seconds;
  // The song plays in real time from the music marker to the end marker.
  return static_cast<int>(std::ceil(measured_seconds(*this)));
}

// Counts 100 for each enemy, trap and wall, and 400 once if there is a photo marker, however many
// there are: ten obstacles and a photo make 1400.
int LevelDescription::total_score() const {
  int score = 0;
  bool photo = false;
  for (const auto& e : entries) {
    if (e.kind == 'E' || e.kind == 'T' || e.kind == 'W') score += 100;
    if (e.kind == 'P') photo = true;
  }
  return score + (photo ? 400 : 0);
}

LevelDescription parse_level(std::string_view text, std::string_view source) {
  LevelDescription level;
  std::istringstream lines{std::string(text)};
  std::string line;
  bool in_slots = false;
  int slot = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    auto fail = [&](std::string_view what) {
      throw std::runtime_error(fmt::format("{}: line {}: {}", source, number, what));
    };
    // Comments are cut before quotes are looked at, so a quoted text cannot contain '#'.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    if (in_slots) {
      for (char c : line) {
        // Blanks and bars are only for layout and take up no slot. The slot number runs on from
        // row to row: "E..T|" puts E at 0 and T at 3, and the next row begins at 4.
        if (c == ' ' || c == '\t' || c == '|' || c == '\r') continue;
        if (c == '.') {
          ++slot;
          continue;
        }
        if (!template_for(c)) fail(fmt::format("'{}' is not a slot kind", c));
        level.entries.push_back({c, slot++});
      }
      // Once `slots` has been read, each later line is a slot row; settings must therefore come
      // before it.
      continue;
    }
    std::istringstream words(line);
    std::string key;
    if (!(words >> key)) continue;
    std::string rest;
    std::getline(words, rest);
    // When only blanks follow the key, the search returns npos and the erase empties the whole
    // string.
    rest.erase(0, rest.find_first_not_of(" \t"));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t')) rest.pop_back();
    auto number_of = [&](double& out) {
      try {
        size_t used = 0;
        out = std::stod(rest, &used);
        // `stod` stops at the first character it cannot use and also accepts "inf" and "nan", so
        // "120x" and those words are refused here. The throw lands in the catch below, which gives
        // every bad number the same message.
        if (used != rest.size() || !std::isfinite(out)) throw std::invalid_argument(rest);
      } catch (const std::exception&) {
        fail(fmt::format("{} takes a number, not \"{}\"", key, rest));
      }
    };
    auto whole_number_of = [&](int& out) {
      double v = 0;
      number_of(v);
      // The range is checked before the cast, because converting a double that does not fit into
      // an int is undefined.
      if (v != std::floor(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        fail(fmt::format("{} takes a whole number, not \"{}\"", key, rest));
      out = static_cast<int>(v);
    };
    // Texts go into the template's JSON, which holds UTF-8 only.
    if (!cadence::formats::utf8::is_valid(rest)) fail(fmt::format("{} is not UTF-8 text", key));
    if (key == "name") level.name = rest;
    else if (key == "title") level.title = unquote(rest, fail);
    else if (key == "author") level.author = unquote(rest, fail);
    else if (key == "image") level.image = unquote(rest, fail);
    else if (key == "bpm") number_of(level.bpm);
    else if (key == "speed") number_of(level.speed);
    else if (key == "accel") number_of(level.accel);
    else if (key == "line") number_of(level.line);
    else if (key == "background") whole_number_of(level.background);
    else if (key == "slots-per-beat") whole_number_of(level.slots_per_beat);
    else if (key == "seconds") whole_number_of(level.song_seconds);
    else if (key == "slots") in_slots = true;
    else fail(fmt::format("unknown setting \"{}\"", key));
    // Checked after each setting, so the error names the line that brought in the bad value.
    if (level.bpm <= 0 || level.speed <= 0 || level.slots_per_beat < 1) fail("bpm, speed and slots-per-beat are positive");
  }
  if (level.name.empty()) throw std::runtime_error(fmt::format("{}: the level needs a name", source));
  if (!in_slots) throw std::runtime_error(fmt::format("{}: no \"slots\" line", source));
  int music = 0, end = 0;
  for (const auto& e : level.entries) {
    music += e.kind == 'M';
    end += e.kind == 'X';
  }
  if (music != 1 || end != 1)
    throw std::runtime_error(fmt::format("{}: a level has one music start 'M' and one end 'X'", source));
  // The level plays at bpm / speed beats a minute of game time.
  if (!std::isfinite(level.bpm / level.speed))
    throw std::runtime_error(fmt::format("{}: bpm {} at speed {} is too fast to play", source, level.bpm, level.speed));
  // Tests the rounded value, the same one the template will hold, because `round4` multiplies by
  // 10000 and can overflow for an x that is itself finite. JSON has no way to write infinity.
  for (const auto& e : level.entries)
    if (!std::isfinite(round4(level.slot_x(e.slot))))
      throw std::runtime_error(
          fmt::format("{}: line {} (the on-time x) puts the slots too far out to place", source, level.line));
  // These limits matter only when the length has to be measured; a positive `seconds` setting
  // makes the measured value unused.
  if (level.song_seconds <= 0) {
    double seconds = measured_seconds(level);
    if (seconds < 0) throw std::runtime_error(fmt::format("{}: the end 'X' comes before the music start 'M'", source));
    if (seconds > std::numeric_limits<int>::max())
      throw std::runtime_error(fmt::format("{}: the song from 'M' to 'X' is too long at {} bpm", source, level.bpm));
  }
  return level;
}

nlohmann::ordered_json build_level_template(const LevelDescription& level) {
  using json = nlohmann::ordered_json;
  int seconds = level.song_seconds_or_measured();
  json obstacles = json::array();
  for (const auto& e : level.entries)
    obstacles.push_back({{"template", template_for(e.kind)}, {"position", {round4(level.slot_x(e.slot)), 0, 0}}});
  // In these brace lists a list made up only of pairs that start with a string becomes a JSON
  // object, and any other list becomes an array. The nesting of braces therefore decides the shape
  // of the result.
  json song_player = {
      {"name", "SongPlayer"},
      {"components",
       // The cues go through the mixer's effects group and the song through its music group, so the player's
       // two levels reach the stage as they reach every other screen.
       {{{"type", "AudioSource"}, {"play_on_awake", false}, {"output", {{"mixer", "Audio/Master"}, {"group", "SFX"}}}},
        {{"type", "Songinfo"},
         {"TotalScore", level.total_score()},
         {"BG", level.background},
         {"SongTime", seconds},
         {"Songname", level.title},
         {"Author", level.author},
         {"imagelocation", level.image},
         {"StartSpeedmult", level.speed},
         {"jumpSound", "Sounds/Jump"},
         {"attackSound", "Sounds/Attack"},
         {"dodgeSound", "Sounds/Dodge"},
         {"_jumpSound", "Sounds/NewJump"},
         {"_attackSound", "Sounds/NewAttack"},
         {"_dodgeSound", "Sounds/NewDodge"}}}}};
  json music_starter = {{"name", "MusicStarter"},
                        {"template", "Stage/MusicTrigger"},
                        {"position", {level.line, 0, 0}},
                        {"components",
                         // The song waits for its marker; it must not start when the stage wakes. It is synced:
                         // the sound output plays it in time with the picture.
                         {{{"type", "AudioSource"},
                           {"clip", "Songs/" + level.name},
                           {"play_on_awake", false},
                           {"synced", true},
                           {"output", {{"mixer", "Audio/Master"}, {"group", "Music"}}}},
                          {{"type", "MusicStarter"}, {"AudioAccel", level.accel}}}}};
  // The BPM here is divided by the speed that SongPlayer receives as StartSpeedmult: 150 bpm at
  // speed 1.25 is written as 120.
  json level_maker = {{"name", "LevelMaker"},
                      // A kinematic body: the level moves its obstacles into the volumes that stand still.
                      {"components",
                       {{{"type", "Levelplayer"}, {"BPM", level.bpm / level.speed}},
                        {{"type", "Rigidbody"}, {"is_kinematic", true}, {"use_gravity", false}}}},
                      {"children", obstacles}};
  // LevelMaker must stay the last child, and `children` its last key, because
  // `level_template_text` finds the obstacle list by that position.
  return {{"object", {{"name", level.name}, {"children", {song_player, music_starter, level_maker}}}}};
}

std::string level_template_text(const LevelDescription& level) {
  auto t = build_level_template(level);
  auto& children = t["object"]["children"];
  // The obstacles are moved out and an empty array left in their place, so that the indented dump
  // leaves a marker to replace instead of spreading each obstacle over many lines.
  auto entries = std::move(children.back()["children"]);
  children.back()["children"] = nlohmann::ordered_json::array();
  std::string text = t.dump(1);
  std::string rows;
  for (size_t i = 0; i < entries.size(); ++i) rows += (i ? ",\n     " : "\n     ") + entries[i].dump();
  // The level's entries go one per line where the empty list stands.
  auto at = text.rfind("\"children\": []");
  // 14 is the length of the marker `"children": []`. The search from the end finds LevelMaker's
  // list, the last one in the text.
  if (at != std::string::npos) text.replace(at, 14, "\"children\": [" + rows + "\n    ]");
  return text + "\n";
}

}  // namespace cadence::stage
