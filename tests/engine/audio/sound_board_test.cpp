// The sound board: the music each scene asks for, carried across scene loads with its fades, the player's music
// level through the mixer, cues by name, and a clear log line for each bad entry of the table.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/selectable.h"
#include "test_engine.h"
#include "ui_helpers.h"

using namespace cadence;
using cadence::testing::TestEngine;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

const char* kTable = R"({
  "music": {
    "output": {"mixer": "Audio/Master", "group": "Music"},
    "fade_in_seconds": 1.0, "fade_out_seconds": 0.5,
    "scenes": {"Front": "Music/One", "Second": "Music/One", "Loading": "keep", "Other": "Music/Two"}
  },
  "presses": {"cue": "Click", "silent": ["Canvas/Quiet"]},
  "cues": {
    "output": {"mixer": "Audio/Master", "group": "SFX"},
    "sounds": {"Click": {"clip": "Sounds/Click", "volume": 0.5}}
  }
})";

// A content folder of five empty scenes, two music loops and a click, all clips known by their length.
fs::path fixture(const std::string& table = kTable) {
  static int n = 0;
  const fs::path dir = fs::path(::testing::TempDir()) / ("sound-board-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(n++));
  fs::remove_all(dir);
  std::string build = R"({"scenes": [)";
  for (const char* scene : {"Front", "Second", "Loading", "Stage", "Other"}) {
    write(dir / "scenes" / (std::string(scene) + ".json"), R"({"objects": [{"name": "Here"}]})");
    build += std::string(build.back() == '[' ? "" : ", ") + "\"scenes/" + scene + ".json\"";
  }
  write(dir / "build.json", build + "]}");
  write(dir / "resources/Music/One.clip.json", R"({"length": 30})");
  write(dir / "resources/Music/Two.clip.json", R"({"length": 20})");
  write(dir / "resources/Sounds/Click.clip.json", R"({"length": 0.06})");
  write(dir / "resources/Audio/Master.mixer.json",
        R"({"parameters": {"Music": 0, "SFX": 0}, "groups": [{"name": "Master"},
           {"name": "Music", "parent": "Master", "volume": "Music"}, {"name": "SFX", "parent": "Master", "volume": "SFX"}]})");
  write(dir / "settings.json", "{}");
  write(dir / "sound.json", table);
  return dir;
}

void load(TestEngine& e, const char* scene) {
  ASSERT_TRUE(e->scenes().load(scene));
  e.run(1);  // loads apply at the end of the frame
}


}  // namespace

// One loop asked for by two scenes in a row plays on (no restart, the playhead moving on); a loading screen keeps
// it; a scene the table does not name fades it out and holds its place; coming back goes on from there while the
// other loop fades out.
TEST(SoundBoard, MusicFollowsTheScenesAndCarriesOnAcrossLoads) {
  TestEngine e(fixture());
  SoundBoard& board = e->audio().board();
  load(e, "Front");
  AudioSource* one = board.music();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->clip().path(), "Music/One");
  EXPECT_TRUE(one->is_playing());
  EXPECT_TRUE(one->loop);
  EXPECT_LT(one->volume, 0.1f) << "fades in";
  e.run_seconds(1.0);
  EXPECT_FLOAT_EQ(one->volume, 1);

  const uint32_t serial = one->play_serial();
  const float before = one->time();
  load(e, "Second");
  load(e, "Loading");
  e.run_seconds(0.5);
  EXPECT_EQ(board.music(), one);
  EXPECT_EQ(one->play_serial(), serial) << "started over at a scene change";
  EXPECT_NEAR(one->time(), before + 2.0 / 60 + 0.5, 1e-3);
  EXPECT_FLOAT_EQ(one->volume, 1);

  load(e, "Stage");
  EXPECT_EQ(board.music(), nullptr);
  e.run_seconds(0.25);
  EXPECT_GT(one->volume, 0.3f);
  EXPECT_LT(one->volume, 0.7f);
  e.run_seconds(0.3);
  EXPECT_EQ(one->volume, 0);
  EXPECT_TRUE(one->is_paused());
  const float held = one->time();
  e.run_seconds(2);
  EXPECT_EQ(one->time(), held);

  load(e, "Other");
  AudioSource* two = board.music();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->clip().path(), "Music/Two");
  e.run_seconds(1);
  load(e, "Front");
  EXPECT_EQ(board.music(), one);
  EXPECT_TRUE(one->is_playing());
  EXPECT_NEAR(one->time(), held, 0.05) << "came back from the start";
  e.run_seconds(1);
  EXPECT_FLOAT_EQ(one->volume, 1);
  EXPECT_TRUE(two->is_paused());
  EXPECT_EQ(two->volume, 0);
  EXPECT_EQ(e->audio().playing().size(), 2u) << "a paused loop stays listed, nothing else plays";
  EXPECT_EQ(e.log().count(LogLevel::Error), 0);
}

// The music goes through the mixer's Music group: the player's music level reaches it, the effects level does not.
TEST(SoundBoard, TheMusicLevelOfTheMixerApplies) {
  TestEngine e(fixture());
  load(e, "Front");
  e.run_seconds(1);
  AudioSource* one = e->audio().board().music();
  ASSERT_NE(one, nullptr);
  auto mixer = e->resources().load<AudioMixer>("Audio/Master");
  ASSERT_TRUE(mixer);
  mixer->set_float("SFX", -80);
  EXPECT_FLOAT_EQ(one->effective_volume(), 1);
  mixer->set_float("Music", -80);
  EXPECT_EQ(one->effective_volume(), 0);
  mixer->set_float("Music", -6.0206f);
  EXPECT_NEAR(one->effective_volume(), 0.5, 1e-3);
}

// Every click of a button that runs plays the click once, at the cue's volume through the effects group; a button
// that does not take the click stays silent, and so does one the table keeps quiet; a toggle ticks too.
TEST(SoundBoard, EachButtonClickTicksOnce) {
  TestEngine e(fixture());
  load(e, "Front");
  int runs = 0;
  Button& button = cadence::testing::make_button(cadence::testing::make_canvas(), "Button", {0, 0, 100, 40}, runs);
  e.run(1);
  auto tap = [&] { EventSystem::current()->click_at({50, 20}); };
  SoundBoard& board = e->audio().board();
  EXPECT_EQ(board.cue_source("Click"), nullptr);
  tap();
  AudioSource* click = board.cue_source("Click");
  ASSERT_NE(click, nullptr);
  EXPECT_TRUE(click->is_playing());
  EXPECT_FLOAT_EQ(click->volume, 0.5f);
  EXPECT_EQ(click->output.name, "SFX");
  uint32_t serial = click->play_serial();
  for (int i = 0; i < 3; ++i) {
    tap();
    e.run(1);
    EXPECT_EQ(click->play_serial(), serial + 1) << "click " << i;
    serial = click->play_serial();
  }
  button.interactable = false;
  tap();
  EXPECT_EQ(click->play_serial(), serial);
  EXPECT_EQ(runs, 4);
  int quiet_runs = 0;
  cadence::testing::make_button(*e->find("Canvas"), "Quiet", {200, 0, 100, 40}, quiet_runs);
  auto& toggle = cadence::testing::make_box(*e->find("Canvas"), "Toggle", {400, 0, 100, 40});
  toggle.add_component<Image>();
  toggle.add_component<Toggle>();
  e.run(1);
  serial = click->play_serial();
  EventSystem::current()->click_at({250, 20});
  EXPECT_EQ(quiet_runs, 1);
  EXPECT_EQ(click->play_serial(), serial) << "a button the table keeps quiet ticked";
  EventSystem::current()->click_at({450, 20});
  EXPECT_EQ(click->play_serial(), serial + 1) << "the toggle did not tick";
  e.run_seconds(0.1);
  EXPECT_FALSE(click->is_playing()) << "a cue does not loop";
  EXPECT_FALSE(board.play_cue("Nothing"));
}

// A bad entry is named by file and field, and the rest of the table still works.
TEST(SoundBoard, BadEntriesAreLoggedAndTheRestIsKept) {
  struct Case {
    const char* table;
    const char* field;
  };
  const Case cases[] = {
      {R"({"music": {"scenes": {"Front": 3, "Other": "Music/Two"}}})", "music.scenes.Front"},
      {R"({"music": {"fade_in_seconds": -1, "scenes": {"Other": "Music/Two"}}})", "music.fade_in_seconds"},
      {R"({"music": {"output": {"mixer": "Audio/Master", "group": "Nope"}, "scenes": {"Other": "Music/Two"}}})",
       "music.output.group"},
      {R"({"music": {"scenes": {"Front": "Music/Missing", "Other": "Music/Two"}}})", "music for this scene"},
      {R"({"music": {"scenes": {"Other": "Music/Two"}}, "cues": {"sounds": {"Click": "Sounds/Click"}}})",
       "cues.sounds.Click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const fs::path dir = fixture(c.table);
    TestEngine e(dir);
    load(e, "Front");
    load(e, "Other");
    bool named = false;
    for (const auto& line : e.log().entries())
      named |= line.level == LogLevel::Error && line.text.find((dir / "sound.json").string()) != std::string::npos &&
               line.text.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << "no error naming the file and " << c.field;
    ASSERT_NE(e->audio().board().music(), nullptr);
    EXPECT_EQ(e->audio().board().music()->clip().path(), "Music/Two");
  }
}
