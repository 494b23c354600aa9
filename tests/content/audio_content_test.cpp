// The game's songs and effects against their sources: the manifest that tools/content/build_audio.py writes
// still matches every source and output, every clip the content names is there, nothing clips, previews lie in
// their songs, and each stage's obstacles reach the Cool line when its song plays the accent struck on them. And
// the scene table of the sound board (content/sound.json) against the real scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content_files.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_renderer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/resources.h"
#include "formats/atomic_file.h"
#include "player/chara_mgr.h"
#include "stage/assembly.h"
#include "stage/level_description.h"
#include "stage/player_control.h"
#include "stage/runner.h"
#include "test_engine.h"

using namespace cadence;
namespace fs = std::filesystem;

namespace {

using content_test::content_dir;
using content_test::file_hash;
using content_test::repo_dir;

nlohmann::json manifest() {
  std::ifstream in(content_dir / "music" / "manifest.json");
  return nlohmann::json::parse(in);
}

const nlohmann::json& song(const nlohmann::json& m, const std::string& name) {
  for (const auto& s : m["songs"])
    if (s["name"] == name) return s;
  throw std::runtime_error("no song " + name + " in the manifest");
}

// A stage of the stage scene's list that has a song in the manifest: its number, name and level file.
struct SongStage {
  int stage;
  std::string name;
  fs::path level;
};

// The stage number is the template's place in "stagePrefabs" of the stage scene.
std::vector<SongStage> song_stages(const nlohmann::json& m) {
  std::string error;
  const std::vector<std::string> prefabs = content_test::stage_prefabs(error);
  EXPECT_FALSE(prefabs.empty()) << error;
  std::vector<SongStage> out;
  for (const auto& s : m["songs"]) {
    const std::string name = s["name"];
    const auto at = std::find(prefabs.begin(), prefabs.end(), "Stages/" + name);
    EXPECT_NE(at, prefabs.end()) << name << " is no stage of the stage scene";
    if (at == prefabs.end()) continue;
    for (const auto& [file, hash] : s["sources"].items())
      if (file.ends_with(".level")) out.push_back({static_cast<int>(at - prefabs.begin()), name, repo_dir / file});
  }
  return out;
}

}  // namespace

// Editing a score, a level, a recipe or the build script without rebuilding, or touching an output by hand,
// leaves a hash behind; so does a song or effect file the build never made.
TEST(AudioManifest, EverySourceAndOutputMatchesItsHash) {
  auto m = manifest();
  std::set<fs::path> listed;
  auto check_outputs = [&](const nlohmann::json& entries) {
    for (const auto& e : entries) {
      SCOPED_TRACE(e["file"].get<std::string>());
      EXPECT_EQ(file_hash(repo_dir / e["file"].get<std::string>()), e["sha256"]) << "rebuild with build_audio.py";
      listed.insert(fs::weakly_canonical(repo_dir / e["file"].get<std::string>()));
    }
  };
  auto check_sources = [&](const nlohmann::json& sources) {
    ASSERT_FALSE(sources.empty());
    for (const auto& [file, hash] : sources.items()) {
      SCOPED_TRACE(file);
      EXPECT_EQ(file_hash(repo_dir / file), hash) << "a source changed: rebuild with tools/content/build_audio.py";
    }
  };
  ASSERT_FALSE(m["songs"].empty());
  check_outputs(m["songs"]);
  for (const auto& s : m["songs"]) check_sources(s["sources"]);
  check_outputs(m["effects"]["files"]);
  check_sources(m["effects"]["sources"]);
  check_outputs(m["story_music"]);
  for (const auto& s : m["story_music"]) check_sources(s["sources"]);
  check_outputs(m["story_sounds"]["files"]);
  check_sources(m["story_sounds"]["sources"]);
  ASSERT_FALSE(m["menu_music"].empty());
  check_outputs(m["menu_music"]);
  for (const auto& s : m["menu_music"]) check_sources(s["sources"]);
  // Every score has its song in the manifest.
  for (const auto& f : fs::directory_iterator(content_dir / "music")) {
    if (f.path().extension() != ".score") continue;
    const std::string source = "content/music/" + f.path().filename().string();
    EXPECT_TRUE(std::any_of(m["songs"].begin(), m["songs"].end(),
                            [&](const nlohmann::json& s) { return s["sources"].contains(source); }))
        << source << " has no song in the manifest";
  }
  for (const auto& [folder, key] : {std::pair{"story", "story_music"}, std::pair{"menu", "menu_music"}}) {
    for (const auto& f : fs::directory_iterator(content_dir / "music" / folder)) {
      const std::string source = "content/music/" + std::string(folder) + "/" + f.path().filename().string();
      EXPECT_TRUE(std::any_of(m[key].begin(), m[key].end(),
                              [&](const nlohmann::json& s) { return s["sources"].contains(source); }))
          << source << " has no loop in the manifest";
    }
  }
  for (const char* dir : {"Songs", "Sounds", "Music", "Story/Music", "Story/Ambience", "Story/Beeps", "Story/Sfx"}) {
    for (const auto& f : fs::directory_iterator(content_dir / "resources" / dir)) {
      if (f.path().extension() != ".ogg" && f.path().extension() != ".wav") continue;
      EXPECT_TRUE(listed.count(fs::weakly_canonical(f.path()))) << f.path() << " is not made by the build";
    }
  }
  for (const char* tool : {"fluidsynth", "sox", "oggenc", "ffmpeg", "soundfont"})
    EXPECT_FALSE(m["tools"].value(tool, "").empty()) << tool;
}

// The measurements were taken on the committed files (their hashes match above): no sample reaches full scale,
// songs sit at the loudness target, and every cue a stage plays is louder at its loudest than the loudest 5 % of
// any song's moments, so it cuts through the music.
TEST(AudioManifest, NothingClipsSongsSitAtTheTargetAndCuesCutThrough) {
  auto m = manifest();
  const double target = m["loudness_target_lufs"];
  double loud_music = -100;
  for (const auto& s : m["songs"]) {
    SCOPED_TRACE(s["name"].get<std::string>());
    EXPECT_LT(s["sample_peak_dbfs"].get<double>(), 0);
    EXPECT_LT(s["true_peak_dbtp"].get<double>(), 0);
    EXPECT_NEAR(s["loudness_lufs"].get<double>(), target, 1.0);
    loud_music = std::max(loud_music, s["momentary_p95_lufs"].get<double>());
  }
  std::string stage_templates;
  for (const auto& f : fs::directory_iterator(content_dir / "resources" / "Stages")) {
    std::ifstream in(f.path());
    stage_templates.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The cues the sound board plays by name (the click, the hurts, the rank sting) are held to the same level.
  std::ifstream board_in(content_dir / "sound.json");
  const auto board = nlohmann::json::parse(board_in);
  for (const auto& [name, cue] : board["cues"]["sounds"].items())
    stage_templates += "\"" + cue["clip"].get<std::string>() + "\"";
  int cues = 0;
  for (const auto& e : m["effects"]["files"]) {
    const std::string name = e["name"];
    SCOPED_TRACE(name);
    EXPECT_LT(e["sample_peak_dbfs"].get<double>(), 0);
    if (stage_templates.find("\"Sounds/" + name + "\"") == std::string::npos) continue;
    EXPECT_GE(e["momentary_max_lufs"].get<double>(), loud_music) << "the cue drowns in the music";
    ++cues;
  }
  EXPECT_GE(cues, 10);  // the standard and the alternative attack, dodge and jump; click, hit, miss and rank sting
}

// The story's clips by their agreed names, and the front end's two loops: real sounds (no silent descriptions left), music and ambience loops of
// 30 to 60 s, the music on its beat (the loop lasts its bars exactly) and at the songs' loudness, ambience under it,
// beeps short and under the stage's cues, and every loop's end as loud as its start, so it runs on without a fade or
// a gap at the seam.
TEST(StoryAudio, EveryAgreedClipIsARealSoundThatLoopsOrStaysShort) {
  auto m = manifest();
  std::map<std::string, nlohmann::json> built;
  for (const auto& e : m["story_music"]) built[e["name"]] = e;
  for (const auto& e : m["story_sounds"]["files"]) built[e["name"]] = e;
  for (const auto& e : m["menu_music"]) built[e["name"]] = e;
  const double target = m["loudness_target_lufs"];
  Resources resources(content_dir / "resources");
  struct Clip {
    const char* name;
    enum { Music, Ambience, Beep, Effect } kind;
  };
  const Clip clips[] = {{"Story/Music/Cafe", Clip::Music},        {"Story/Music/Night", Clip::Music},
                        {"Story/Music/Tension", Clip::Music},     {"Story/Ambience/Crowd", Clip::Ambience},
                        {"Story/Ambience/Rain", Clip::Ambience},  {"Story/Beeps/Low", Clip::Beep},
                        {"Story/Beeps/Mid", Clip::Beep},          {"Story/Beeps/High", Clip::Beep},
                        {"Story/Sfx/Door", Clip::Effect},         {"Story/Sfx/Chime", Clip::Effect},
                        {"Story/Sfx/Steps", Clip::Effect},        {"Music/Title", Clip::Music},
                        {"Music/Menu", Clip::Music}};
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.name);
    const bool loop = c.kind == Clip::Music || c.kind == Clip::Ambience;
    std::string error;
    const fs::path file = resources.locate(c.name, AudioClip::extensions(), error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_EQ(file.extension(), loop ? ".ogg" : ".wav");
    EXPECT_FALSE(fs::exists(content_dir / "resources" / (std::string(c.name) + ".clip.json"))) << "a placeholder";
    ASSERT_TRUE(built.count(c.name)) << "not made by build_audio.py";
    const auto& e = built[c.name];
    EXPECT_LT(e["sample_peak_dbfs"].get<double>(), 0);

    auto clip = AudioClip::from_file(file, error);
    ASSERT_TRUE(clip) << error;
    clip->load_samples(&error);
    ASSERT_TRUE(clip->has_sound()) << error;
    if (!loop) {
      EXPECT_LT(clip->length, c.kind == Clip::Beep ? 0.15 : 3.0);
      if (c.kind == Clip::Beep) {
        EXPECT_LE(e["momentary_max_lufs"].get<double>(), -16) << "louder than a voice needs";
      }
      continue;
    }
    EXPECT_GE(clip->length, 30);
    EXPECT_LE(clip->length, 60);
    if (c.kind == Clip::Music) {
      EXPECT_NEAR(clip->length, e["bars"].get<double>() * 4 * 60 / e["tempo"].get<double>(), 0.001);
      EXPECT_NEAR(e["loudness_lufs"].get<double>(), target, 1.0);
    } else {
      EXPECT_LE(e["loudness_lufs"].get<double>(), target - 8) << "ambience drowns the music";
    }
    // The loudness of the last and the first 100 ms.
    const int64_t window = clip->frequency / 10;
    auto rms = [&](int64_t from) {
      double sum = 0;
      for (int64_t i = from; i < from + window; ++i)
        for (int ch = 0; ch < clip->channels; ++ch) {
          const double v = clip->pcm[static_cast<size_t>(i * clip->channels + ch)];
          sum += v * v;
        }
      return std::sqrt(sum / static_cast<double>(window * clip->channels));
    };
    const double end = rms(clip->samples - window), start = rms(0);
    EXPECT_GT(end, 0.001) << "the loop fades out";
    EXPECT_GT(start, 0.001) << "the loop starts in silence";
    EXPECT_LT(std::abs(20 * std::log10(end / start)), 12) << "a jump in loudness at the seam";
  }
}

// A song is long enough for its level (the music runs to the end marker), its clip description says the same
// length, and the song selection's preview cut lies inside it.
TEST(AudioManifest, SongsLastTheirLevelsAndPreviewsLieInside) {
  auto m = manifest();
  for (const auto& s : m["songs"]) {
    const std::string name = s["name"];
    SCOPED_TRACE(name);
    const double length = s["length_seconds"];
    EXPECT_GE(length, s["music_seconds"].get<double>());
    const double start = s["preview"]["start"], preview = s["preview"]["length"];
    EXPECT_GE(start, 0);
    EXPECT_GT(preview, 0);
    EXPECT_LE(start + preview, s["music_seconds"].get<double>());
    std::string error;
    auto clip = AudioClip::from_file(content_dir / "resources" / "Songs" / (name + ".clip.json"), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length, length, 0.01) << "the clip description and the song disagree";
  }
}

// Every clip a scene or template names ("Songs/..", "Sounds/..", the story's "Story/Music/.." and the like) is a
// resource the game finds.
TEST(AudioContent, EveryClipTheContentNamesExists) {
  Resources resources(content_dir / "resources");
  int named = 0;
  std::function<void(const nlohmann::json&, const fs::path&)> walk = [&](const nlohmann::json& j,
                                                                         const fs::path& file) {
    if (j.is_string()) {
      const std::string v = j;
      if (v.starts_with("Songs/") || v.starts_with("Sounds/") || v.starts_with("Story/Music/") ||
          v.starts_with("Story/Ambience/") || v.starts_with("Story/Beeps/") || v.starts_with("Story/Sfx/")) {
        ++named;
        std::string error;
        EXPECT_FALSE(resources.locate(v, AudioClip::extensions(), error).empty()) << file << ": " << error;
      }
    }
    if (j.is_structured())
      for (const auto& child : j) walk(child, file);
  };
  for (const char* dir : {"scenes", "resources"})
    for (const auto& f : fs::recursive_directory_iterator(content_dir / dir))
      if (f.path().extension() == ".json" && !f.path().string().ends_with(".clip.json")) {
        std::ifstream in(f.path());
        walk(nlohmann::json::parse(in), f.path());
      }
  EXPECT_GT(named, 0);
}

namespace {

// Plays a stage with nobody at the keys and the character out of the way (so nothing ends the run), and notes,
// for every level entry, the song's playhead at the moment the entry reaches the Cool line.
std::vector<double> playhead_at_the_line(int stage, const stage::LevelDescription& level) {
  cadence::testing::TestEngine e;
  auto& chosen = e->create_object("CharaMgr").add_component<player::CharaMgr>();
  chosen.ChooseStage = stage;
  EXPECT_TRUE(e->scenes().load("Stage"));
  e.run(2);
  GameObject* maker = e->find("LevelMaker");
  GameObject* music = e->find("MusicStarter");
  auto* player = e->find_object_of_type<stage::PlayerControl>();
  if (!maker || !music || !player || !music->get_component<AudioSource>()) {
    ADD_FAILURE() << "stage " << stage << " has no level, song or character";
    return {};
  }
  player->game_object().set_active(false);
  AudioSource* song = music->get_component<AudioSource>();
  std::vector<double> at(level.entries.size(), -1);
  double last_x = maker->transform().position().x, last_time = song->time();
  bool last_playing = song->is_playing();
  for (int frame = 0; frame < 60 * 120 && at.back() < 0; ++frame) {
    e.run(1);
    const double x = maker->transform().position().x, time = song->time();
    for (size_t i = 0; i < level.entries.size(); ++i) {
      const double before = last_x + level.slot_x(level.entries[i].slot) - level.line;
      const double now = x + level.slot_x(level.entries[i].slot) - level.line;
      // The entry crossed the line this frame: the playhead then, between the two frames' playheads.
      if (at[i] < 0 && before > 0 && now <= 0 && last_playing)
        at[i] = last_time + (time - last_time) * before / (before - now);
    }
    last_x = x;
    last_time = time;
    last_playing = song->is_playing();
  }
  return at;
}

}  // namespace

// The song and the level come from one beat grid: the build placed an accent at a clip time for every obstacle;
// playing the stage, the song's playhead when an obstacle stands on the Cool line is that time, within a
// millisecond: the song starts as far in as its marker has travelled past the trigger by the physics step that
// sees the contact, so it sits on its level from the first obstacle. Nor may it drift: a song made at the wrong
// tempo, a speed marker the music does not follow or an accent off the grid moves the difference by many frames;
// it stays within a quarter of a frame from the first obstacle to the last.
TEST(AudioContent, ObstaclesReachTheLineOnTheirAccents) {
  auto m = manifest();
  constexpr double frame = 1.0 / 60, start_tolerance = 0.001;
  const auto stages = song_stages(m);
  ASSERT_GE(stages.size(), 2u);
  for (const SongStage& c : stages) {
    SCOPED_TRACE(c.name);
    auto level = stage::parse_level(*read_file(c.level), c.level.string());
    const auto& accents = song(m, c.name)["accents"];
    auto at = playhead_at_the_line(c.stage, level);
    ASSERT_EQ(at.size(), level.entries.size());
    size_t checked = 0;
    std::optional<double> first_offset;
    for (size_t i = 0; i < level.entries.size(); ++i) {
      const auto& e = level.entries[i];
      if (e.kind != 'E' && e.kind != 'T' && e.kind != 'W') continue;
      SCOPED_TRACE(::testing::Message() << e.kind << " at slot " << e.slot);
      const nlohmann::json* accent = nullptr;
      for (const auto& a : accents)
        if (a["slot"] == e.slot && a["kind"] == std::string(1, e.kind)) accent = &a;
      ASSERT_TRUE(accent) << "the song strikes no accent on this obstacle";
      ASSERT_GE(at[i], 0) << "the obstacle never reached the line with the song playing";
      const double late = (*accent)["clip_seconds"].get<double>() - at[i];
      if (!first_offset) {
        first_offset = late;
        EXPECT_NEAR(late, 0, start_tolerance) << "the song starts off its level's beat";
      }
      EXPECT_NEAR(late, *first_offset, frame / 4) << "the song drifts from its level";
      ++checked;
    }
    EXPECT_EQ(checked, accents.size()) << "the song strikes accents on no obstacle";
    // The end marker stops the song where its music ends.
    for (size_t i = 0; i < level.entries.size(); ++i) {
      if (level.entries[i].kind != 'X' || !first_offset) continue;
      ASSERT_GE(at[i], 0) << "the end marker never reached the line with the song playing";
      EXPECT_NEAR(song(m, c.name)["music_seconds"].get<double>() - at[i], *first_offset, frame / 4)
          << "the song's music and its level end apart";
    }
  }
}

// A level written to a song is playable as written: the perfect bot clears it with every obstacle Cool.
TEST(AudioContent, EverySongsLevelIsClearedAllCoolByThePerfectBot) {
  for (const SongStage& c : song_stages(manifest())) {
    SCOPED_TRACE(c.name);
    auto level = stage::parse_level(*read_file(c.level), c.level.string());
    cadence::testing::TestEngine e;
    stage::RunOptions o;
    o.stage = c.stage;
    stage::RunResult r = stage::run_stage(*e, o);
    ASSERT_EQ(r.end, stage::RunResult::End::Clear) << r.to_text();
    EXPECT_EQ(r.title, level.title);
    const auto attacks = std::count_if(level.entries.begin(), level.entries.end(),
                                       [](const stage::LevelEntry& x) { return x.kind == 'E' || x.kind == 'T'; });
    EXPECT_EQ(r.cool, std::to_string(attacks));
    EXPECT_EQ(r.miss, "0");
    EXPECT_EQ(r.rank, "S");
  }
}

// The scene table names real scenes and real loops: every front-end screen has a loop of the manifest, the loading
// screen keeps what plays, and the stage, the story, the tutorial and the song selection (whose previews are the
// music there) bring their own.
TEST(SceneMusic, EveryFrontEndScreenHasALoopAndTheOthersTheirOwnSound) {
  auto m = manifest();
  std::set<std::string> loops;
  for (const auto& e : m["menu_music"]) loops.insert(e["name"].get<std::string>());
  cadence::testing::TestEngine e;
  SoundBoard& board = e->audio().board();
  std::ifstream in(content_dir / "sound.json");
  const auto table = nlohmann::json::parse(in);
  for (const auto& [scene, clip] : table["music"]["scenes"].items())
    EXPECT_GE(e->scenes().build_index_of(scene), 0) << scene << " is no scene of the build";
  for (const char* scene : {"Logo", "Title", "FirstChoice", "Hub", "06_ModeSelect", "Options", "Shop", "StorySelect"})
    EXPECT_TRUE(loops.count(board.music_for(scene))) << scene << " plays no loop of the manifest";
  EXPECT_EQ(board.music_for("03_CharaSelect"), "keep");
  for (const char* scene : {"Stage", "Story", "Tutorial", "SongSelect"}) EXPECT_EQ(board.music_for(scene), "") << scene;
}

// Walking the real scenes headless: the menu loop plays on from the hub through the mode selection and the options
// without starting over, falls silent under the stage's song (which, with the cues, goes through the mixer's music
// and effects groups, and whose action buttons do not tick) and goes on where it was back in the hub, and a button
// pressed there ticks.
TEST(SceneMusic, TheMenuLoopCarriesOnAcrossScreensAndWaitsOutTheStage) {
  cadence::testing::TestEngine e;
  e->create_object("CharaMgr").add_component<player::CharaMgr>().ChooseStage = 0;
  SoundBoard& board = e->audio().board();
  auto visit = [&](const char* scene, double seconds) {
    EXPECT_TRUE(e->scenes().load(scene));
    e.run(1);
    e.run_seconds(seconds);
  };
  visit("Hub", 1.5);
  AudioSource* menu = board.music();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->clip().path(), board.music_for("Hub"));
  EXPECT_FLOAT_EQ(menu->volume, 1);
  EXPECT_EQ(menu->output.name, "Music");
  const uint32_t serial = menu->play_serial();
  for (const char* scene : {"06_ModeSelect", "Options", "Hub"}) {
    SCOPED_TRACE(scene);
    visit(scene, 0.5);
    EXPECT_EQ(board.music(), menu);
    EXPECT_EQ(menu->play_serial(), serial) << "the loop started over";
    EXPECT_TRUE(menu->is_playing());
  }
  visit("Stage", 2);
  EXPECT_EQ(board.music(), nullptr);
  EXPECT_TRUE(menu->is_paused());
  // The stage's own song and cues answer to the player's music and effects levels too.
  for (const auto& [object, group] : {std::pair{"MusicStarter", "Music"}, std::pair{"SongPlayer", "SFX"}}) {
    GameObject* o = e->find(object);
    ASSERT_TRUE(o && o->get_component<AudioSource>()) << object;
    EXPECT_EQ(o->get_component<AudioSource>()->output.name, group) << object;
  }
  // The action buttons sound their own cues: a tap on one is no interface tick.
  for (const char* action : {"Canvas/AttackButton", "Canvas/DodgeButton", "Canvas/JumpButton"}) {
    ASSERT_TRUE(EventSystem::current()->click(action)) << action;
    EXPECT_EQ(board.cue_source("Click"), nullptr) << action << " ticked";
  }
  const float held = menu->time();
  visit("Hub", 1.5);
  EXPECT_EQ(board.music(), menu);
  EXPECT_NEAR(menu->time(), held + 1.5, 0.1);

  auto* button = e->find_object_of_type<Button>();
  ASSERT_NE(button, nullptr) << "the hub has no button";
  button->interactable = true;
  button->click();
  AudioSource* click = board.cue_source("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_TRUE(click->is_playing());
  EXPECT_EQ(click->output.name, "SFX");
}

// What a player hears, rendered offline from the decoded loop: the hub's music at the loudness it was mixed to,
// nothing of it at the lowest music level, and silence a second into a stage (before its own song starts).
TEST(SceneMusic, TheHubIsHeardAtTheMusicLevelAndTheStageFadesItOut) {
  cadence::testing::TestEngine e;
  e->create_object("CharaMgr").add_component<player::CharaMgr>().ChooseStage = 0;
  OfflineAudio out(*e, {48000, 2, 64, 0.005});
  auto rms_db = [&](double seconds) {  // the last `seconds` written
    const auto& s = out.samples();
    const size_t n = std::min(s.size(), static_cast<size_t>(seconds * 48000 * 2));
    double sum = 0;
    for (size_t i = s.size() - n; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return n ? 10 * std::log10(sum / static_cast<double>(n) + 1e-20) : -200.0;
  };
  ASSERT_TRUE(e->scenes().load("Hub"));
  e.run_seconds(3);
  const double full = rms_db(1);
  EXPECT_GT(full, -26) << "the menu loop is hardly heard";
  EXPECT_LT(full, -10);
  auto mixer = e->resources().load<AudioMixer>("Audio/Master");
  ASSERT_TRUE(mixer);
  mixer->set_float("Music", -80);
  e.run_seconds(0.5);
  EXPECT_LT(rms_db(0.25), -90) << "heard at the lowest music level";
  mixer->set_float("Music", 0);
  e.run_seconds(0.5);
  EXPECT_NEAR(rms_db(0.25), full, 6);
  ASSERT_TRUE(e->scenes().load("Stage"));
  e.run_seconds(1.5);
  EXPECT_LT(rms_db(0.4), -90) << "the menu loop plays on under the stage";
}
