// The beat-timing test bed: a note per beat with the remainder carried over, no spawning without a tempo,
// Space judged by the narrowest box holding the oldest note (edges inclusive), and the music started once.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "stage/types.h"
#include "stage/note_timing.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;

namespace {

struct Bed {
  explicit Bed(int bpm) {
    auto t = e->resources().load<Template>("NoteTiming/Bed");
    EXPECT_TRUE(t);
    GameObject* root = e->instantiate(*t);
    manager = root->find_child("NoteManager")->get_component<NoteManager>();
    timing = root->find_child("NoteManager")->get_component<TimingManager>();
    center = root->find_child("NoteManager/Center")->get_component<CenterFlame>();
    manager->bpm = bpm;
  }
  // A note placed by hand at strip x, as if it had slid there.
  GameObject* note_at(float x) {
    GameObject* n = e->instantiate(*manager->goNote, {x, 0, 0}, Quat{}, &manager->game_object());
    n->get_component<Note>()->noteSpeed = 0;
    timing->boxNoteList.push_back(n);
    return n;
  }
  void space() {
    e->input().press(Key::Space);
    e->input().release(Key::Space);
    e.run(1);
  }
  cadence::testing::TestEngine e;
  NoteManager* manager;
  TimingManager* timing;
  CenterFlame* center;
};

TEST(NoteTiming, ANoteEveryBeatWithTheRestCarriedOver) {
  Bed b(120);
  b.e.run(1);  // start: the boxes are measured
  b.manager->currentTime = 0;
  b.e->time().set_time_scale(1.8f);
  b.e.run(1, 1.0 / 3);  // one frame of 0.6 s
  EXPECT_EQ(b.timing->boxNoteList.size(), 1u);
  EXPECT_NEAR(b.manager->currentTime, 0.1, 1e-6);
  b.e.run(1, 1.0 / 3);  // 0.7 s: one more, never two in a frame
  EXPECT_EQ(b.timing->boxNoteList.size(), 2u);
  EXPECT_NEAR(b.manager->currentTime, 0.2, 1e-6);
  const auto& note = *b.timing->boxNoteList.back();
  EXPECT_EQ(note.parent(), &b.manager->game_object());
  EXPECT_EQ(note.transform().local_scale(), (Vec3{1, 1, 0}));
}

TEST(NoteTiming, NoTempoLogsOnceAndSpawnsNothing) {
  for (int bpm : {0, -60}) {
    SCOPED_TRACE(bpm);
    Bed b(bpm);
    b.e.run(120);
    EXPECT_TRUE(b.timing->boxNoteList.empty());
    EXPECT_EQ(b.e.log().count(LogLevel::Error), 1);
  }
}

TEST(NoteTiming, SpaceJudgesTheOldestNoteByTheNarrowestBoxHoldingIt) {
  struct Case {
    float x;
    const char* verdict;
  };
  // Boxes of widths 20, 50, 90 and 140 around the centre line at 0.
  const Case cases[] = {{0, "ppppPerfect"}, {10, "ppppPerfect"}, {-10, "ppppPerfect"}, {10.5f, "ccccCool"},
                        {-25, "ccccCool"},  {45, "ggggGood"},    {-70, "bbbbBad"},     {70.5f, "Miss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Bed b(1);  // one note a minute: none spawn while judging
    b.e.run(1);
    GameObject* n = b.note_at(c.x);
    b.e.log().clear();
    b.space();
    EXPECT_EQ(b.e.log().texts(), std::vector<std::string>{c.verdict});
    const bool judged = std::string(c.verdict) != "Miss";
    EXPECT_EQ(b.timing->boxNoteList.size(), judged ? 0u : 1u);
    EXPECT_EQ(n->get_component<Image>()->enabled(), !judged);
  }
  Bed b(1);
  b.e.run(1);
  b.note_at(-200);  // the oldest, outside every box
  GameObject* inside = b.note_at(30);
  b.note_at(0);
  b.space();
  EXPECT_TRUE(b.e.log().contains("ggggGood"));  // the oldest note inside a box, not the best-placed one
  EXPECT_EQ(b.timing->boxNoteList.size(), 2u);
  EXPECT_FALSE(inside->get_component<Image>()->enabled());
}

TEST(NoteTiming, TheFirstNoteAtTheCentreStartsTheMusicAndNotesLeavingAreRemoved) {
  Bed b(120);
  b.e.run(1);
  AudioSource* music = b.center->myAudio.get();
  ASSERT_TRUE(music);
  // The first note is made at 0.5 s and slides 500 units at 400 a second to the line.
  b.e.run_seconds(1.6);
  EXPECT_FALSE(b.center->musicStart);
  b.e.run_seconds(0.2);
  EXPECT_TRUE(b.center->musicStart);
  EXPECT_TRUE(music->is_playing());
  music->stop();
  b.e.run_seconds(1);
  EXPECT_FALSE(music->is_playing());  // later notes do not start it again
  // A note slides from -500 past the area's edge at 600 after 2.75 s: the list never holds more than that.
  b.e.run_seconds(4);
  EXPECT_LE(b.timing->boxNoteList.size(), 6u);
  EXPECT_GE(b.timing->boxNoteList.size(), 5u);
}

// The bed's scene, played: the notes are drawn where they slide, and Space on the beat is a perfect hit.
TEST(NoteTiming, TheScenePlaysTheBedAndDrawsTheNotesWhereTheySlide) {
  cadence::testing::TestEngine e;
  ASSERT_TRUE(e->scenes().load("NoteTiming"));
  e.run(2);
  auto* timing = e->find_object_of_type<TimingManager>();
  ASSERT_TRUE(timing);
  GameObject* first = nullptr;
  for (int frame = 0; frame < 240 && !first; ++frame) {
    e.run(1);
    if (!timing->boxNoteList.empty()) {
      GameObject* n = timing->boxNoteList.front().get();
      const float x = n->transform().local_position().x;
      EXPECT_FLOAT_EQ(n->get_component<RectTransform>()->anchored_position.x, x);
      if (x >= -10 && x < -10 + 400.f / 60) first = n;  // a frame's slide short of the line
    }
  }
  ASSERT_TRUE(first) << "no note reached the centre line";
  e.log().clear();
  e->input().press(Key::Space);
  e->input().release(Key::Space);
  e.run(1);
  EXPECT_TRUE(e.log().contains("ppppPerfect"));
  EXPECT_FALSE(first->get_component<Image>()->enabled());
  e.run(1);
  // The screen shows the word in its colour, not the log's marked word.
  EXPECT_EQ(e->find("Canvas/Verdict")->get_component<Text>()->text, "<color=#ffd34a>Perfect</color>")
      << "the scene shows the verdict";
}

// The verdict line shows each box's word and a Miss's, as the player reads them; a text without words shows the
// log's word, and a box past the words (which the log leaves unsaid) shows nothing.
TEST(NoteTiming, TheVerdictLineShowsThePlayersWordForEachVerdict) {
  struct Case {
    float x;
    std::vector<std::string> words;
    const char* shown;
  };
  const std::vector<std::string> words = {"Perfect", "Cool", "Good", "Bad", "Miss"};
  const Case cases[] = {{0, words, "Perfect"},     {25, words, "Cool"},          {-45, words, "Good"},
                        {70, words, "Bad"},         {200, words, "Miss"},         {0, {}, "ppppPerfect"},
                        {200, {}, "Miss"},          {70, {"Perfect", "Miss"}, "bbbbBad"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Bed b(1);
    GameObject& line = b.e->create_object("Verdict");
    line.add_component<Text>().text = "before";
    auto& verdict = line.add_component<VerdictText>();
    verdict.timing = b.timing;
    verdict.words = c.words;
    verdict.punch = 0.3f;
    b.e.run(1);
    EXPECT_EQ(line.get_component<Text>()->text, "before");  // nothing judged yet
    b.note_at(c.x);
    b.space();
    b.e.run(1);
    EXPECT_EQ(line.get_component<Text>()->text, c.shown);
  }
}

}  // namespace
