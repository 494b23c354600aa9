// Level descriptions: where slots land, what the song's numbers come to, and the errors a designer sees.
#include <gtest/gtest.h>

#include "stage/level_description.h"

using namespace cadence::stage;

TEST(LevelDescription, SlotsBecomeEntriesOnTheBeatWithTheSongsNumbers) {
  auto level = parse_level(R"(name Test
title "Song"
bpm 150
speed 0.8
slots-per-beat 2
slots
..M. E.T|W... # comment
..P.X
)",
                           "test.level");
  // Spaces, bars, line ends and the comment take no slot, so the count runs on over both lines: M
  // 2, E 4, T 6, W 7, P 13, X 15. Dots take a slot but make no entry.
  ASSERT_EQ(level.entries.size(), 6u);
  EXPECT_EQ(level.entries[1].kind, 'E');
  EXPECT_EQ(level.entries[1].slot, 4);
  // Slot 4 at two slots per beat is beat 2, and x is measured from the on-time line at -4.3.
  EXPECT_DOUBLE_EQ(level.slot_x(4), -4.3 + 18);  // two beats of 9 units
  EXPECT_EQ(level.total_score(), 3 * 100 + 400);

  auto t = build_level_template(level);
  const auto& children = t["object"]["children"];
  EXPECT_EQ(children[0]["components"][1]["SongTime"], 3);  // M to X: 13 slots = 6.5 beats = 2.6 s at 150, rounded up
  // Speed divides the tempo here: 150 / 0.8 = 187.5.
  EXPECT_DOUBLE_EQ(children[2]["components"][0]["BPM"].get<double>(), 150 / 0.8);
  EXPECT_EQ(children[2]["children"].size(), 6u);
  // Children keep the order of the entries, so index 1 is the E checked above.
  EXPECT_EQ(children[2]["children"][1]["template"], "Stage/Enemy");
}

TEST(LevelDescription, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages are compared whole. A fault in one setting or slot carries its line number; a fault
  // of the level as a whole names only the file. Some values parse but fail later: with no bpm
  // line the tempo is 120, and 120 / 1e-307 is about 1.2e309, more than a double holds.
  // -3000000000 is whole but below the 32-bit minimum of -2147483648.
  const Case cases[] = {
      {"name A\nslots\nM.Q.X\n", "a.level: line 3: 'Q' is not a slot kind"},
      {"name A\nbpm fast\nslots\nM.X\n", "a.level: line 2: bpm takes a number, not \"fast\""},
      {"name A\ntempo 3\n", "a.level: line 2: unknown setting \"tempo\""},
      {"name A\nslots\nE.E\n", "a.level: a level has one music start 'M' and one end 'X'"},
      {"slots\nM.X\n", "a.level: the level needs a name"},
      {"name A\ntitle Song\n", "a.level: line 2: text values are written in double quotes"},
      // The template is JSON, which cannot hold these bytes.
      {"name A\ntitle \"Caf\xe9\"\n", "a.level: line 2: title is not UTF-8 text"},
      {"name \xff\xfe\nslots\nM.X\n", "a.level: line 1: name is not UTF-8 text"},
      {"name A\nbpm nan\n", "a.level: line 2: bpm takes a number, not \"nan\""},
      {"name A\nspeed inf\n", "a.level: line 2: speed takes a number, not \"inf\""},
      {"name A\nbackground 1e300\n", "a.level: line 2: background takes a whole number, not \"1e300\""},
      {"name A\nslots-per-beat 1.5\n", "a.level: line 2: slots-per-beat takes a whole number, not \"1.5\""},
      {"name A\nseconds -3000000000\n", "a.level: line 2: seconds takes a whole number, not \"-3000000000\""},
      {"name A\nbpm 1e-300\nslots\nM.X\n", "a.level: the song from 'M' to 'X' is too long at 1e-300 bpm"},
      {"name A\nslots\nX..M\n", "a.level: the end 'X' comes before the music start 'M'"},
      {"name A\nspeed 1e-307\nslots\nM.X\n", "a.level: bpm 120 at speed 1e-307 is too fast to play"},
      {"name A\nline 1e305\nslots\nM.X\n", "a.level: line 1e+305 (the on-time x) puts the slots too far out to place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_level(c.text, "a.level");
      // Records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}
