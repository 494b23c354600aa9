// Whole runs of the game's levels: the perfect bot's counts are known from the level, a recorded run replays to the
// same result, nobody at the keys ends in game over, and the runner's clear messages for impossible choices.
#include <gtest/gtest.h>

#include "formats/atomic_file.h"
#include "player/user_data.h"
#include "stage/level_description.h"
#include "stage/player_control.h"
#include "stage/runner.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;
using namespace cadence::player;
using cadence::testing::TestEngine;

namespace {
LevelDescription level(const char* file) {
  return parse_level(*read_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "levels" / file), file);
}
int count(const LevelDescription& l, std::string_view kinds) {
  int n = 0;
  // The kinds string works as a set: an entry adds one when its kind occurs in it, so "ET" counts
  // the E and T entries together.
  for (const auto& e : l.entries) n += kinds.find(e.kind) != std::string_view::npos;
  return n;
}
}  // namespace

TEST(StageRun, PerfectBotClearsEveryLevelWithEveryActionCool) {
  struct Case {
    int stage;
    const char* file;
  };
  for (const Case c : {Case{0, "stage0.level"}, Case{1, "stage1.level"}}) {
    SCOPED_TRACE(c.file);
    TestEngine e;
    RunOptions o;
    o.stage = c.stage;
    RunResult r = run_stage(*e, o);
    // A run that could not start is reported by its error text here, before the counts are
    // compared.
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.end, RunResult::End::Clear) << r.to_text();
    auto l = level(c.file);
    EXPECT_EQ(r.score, std::to_string(l.total_score()));
    EXPECT_EQ(r.cool, std::to_string(count(l, "ET")));
    EXPECT_EQ(r.good, "0");
    EXPECT_EQ(r.bad, "0");
    EXPECT_EQ(r.miss, "0");
    // W entries add to the combo but not to the Cool count, so this expectation includes them and
    // the one for cool does not.
    EXPECT_EQ(r.combo, std::to_string(count(l, "ETW")));
    EXPECT_EQ(r.rate, "100");
    EXPECT_EQ(r.rank, "S");
  }
}

TEST(StageRun, RecordedRunReplaysToTheSameResult) {
  // Declared outside the block so that the result outlives the first engine, which is gone before
  // the second one is built.
  RunResult first;
  {
    TestEngine e;
    RunOptions o;
    o.bot = "sloppy";
    o.seed = 7;
    first = run_stage(*e, o);
  }
  // The replay is worth comparing only if the recorded run went through to the end, so anything
  // else stops the test here.
  ASSERT_EQ(first.end, RunResult::End::Clear) << first.to_text();
  EXPECT_NE(first.rank, "S");  // the sloppy bot makes mistakes
  TestEngine e;
  RunOptions o;
  // The input goes through its text form, so this also checks that writing and parsing lose
  // nothing. Bot and seed keep their defaults, because the script supplies the keys.
  o.replay = InputScript::parse(first.input.text());
  RunResult again = run_stage(*e, o);
  EXPECT_EQ(again.to_json(), first.to_json());
  EXPECT_EQ(again.input.text(), first.input.text());  // recording a replay writes the same input again
}

TEST(StageRun, APauseNeverResumedSaysSoWhenTheRunStops) {
  TestEngine e;
  RunOptions o;
  // The click comes at frame 100 and nothing later in the script resumes, so the frame limit of
  // 400 is what ends the run.
  o.replay = InputScript::parse("100 click-on Canvas/PauseButton\n");
  o.max_frames = 400;
  RunResult r = run_stage(*e, o);
  EXPECT_EQ(r.end, RunResult::End::Stopped);
  EXPECT_TRUE(r.paused);
  EXPECT_EQ(r.to_text(), "Stopped after 400 frames while paused, score 0\n");
  EXPECT_EQ(r.to_json()["paused"], true);
}

TEST(StageRun, TheRecordsOwnCharacterAndPalettePlayUnlessToldAndASavedRecordTakesOnlyOwnedOnes) {
  {
    TestEngine e;
    UserDataManager::Instance().User().CurrentCharacter = Character::Chara_2;
    UserDataManager::Instance().User().CurrentSkin = Skin::Color_C;
    // Character and skin stay unset, so the run has to take both from the record and leave the
    // record as it was.
    RunOptions o;
    o.bot = "none";
    ASSERT_EQ(run_stage(*e, o).error, "");
    EXPECT_EQ(UserDataManager::Instance().User().CurrentCharacter, Character::Chara_2);
    EXPECT_EQ(UserDataManager::Instance().User().CurrentSkin, Skin::Color_C);
    EXPECT_TRUE(e->find_object_of_type<PlayerControl>()->Skin[2]->active_self());
  }
  struct Case {
    // An empty value means the choice was not given and the record's own applies: Chara_1 and
    // Color_A, as set in the loop.
    std::optional<int> character, skin;
    bool owned;  // the record owns the choice (Chara_1 and its palette 2 are unlocked below)
  };
  // The refused cases fail for different reasons: palette 3 of Chara_1 is not unlocked, and
  // character 1 is not owned whether or not a palette is named. Palette 0 is accepted although
  // only entry 2 is explicitly unlocked below.
  const Case cases[] = {
      {0, 2, true}, {0, 0, true}, {std::nullopt, 2, true}, {0, 3, false}, {1, std::nullopt, false}, {1, 0, false},
  };
  for (const Case& c : cases) {
    // -9 stands for a choice not given, so it cannot be mistaken for 0 in the trace.
    SCOPED_TRACE(::testing::Message() << c.character.value_or(-9) << " " << c.skin.value_or(-9));
    TestEngine e;
    // This is a reference into the user data, so after the run it shows what the run did to the
    // record.
    UserData& r = UserDataManager::Instance().User();
    r.CurrentCharacter = Character::Chara_1;
    r.CurrentSkin = Skin::Color_A;
    r.Chara01 = true;
    r.SkinOpenList.assign(45, {});
    r.SkinOpenList[2].IsUnlock = true;
    RunOptions o;
    o.bot = "none";
    o.character = c.character;
    o.skin = c.skin;
    // This marks the record as a saved one, which is what makes ownership count; the first run
    // above leaves it unset.
    o.record_saved = true;
    RunResult result = run_stage(*e, o);
    EXPECT_EQ(result.error.empty(), c.owned) << result.error;
    // An accepted palette is written to the record, so {0, 2} ends at 2. A refused one leaves
    // Color_A, so {0, 3} ends at 0.
    EXPECT_EQ(static_cast<int>(r.CurrentSkin), c.owned ? c.skin.value_or(0) : 0);
  }
}

TEST(StageRun, NobodyAtTheKeysEndsInGameOver) {
  TestEngine e;
  RunOptions o;
  o.bot = "none";
  RunResult r = run_stage(*e, o);
  EXPECT_EQ(r.end, RunResult::End::GameOver) << r.to_text();
  EXPECT_TRUE(e.log().contains("YOUDIED"));
}

TEST(StageRun, ImpossibleChoicesGiveAClearMessage) {
  struct Case {
    int stage, character;
    const char* error;
  };
  // Each case has one wrong value and one valid one, so the message can be pinned to the wrong
  // one.
  for (const Case c : {Case{7, 0, "there is no stage 7"}, Case{0, 9, "there is no character 9"}}) {  // nine characters, 0 to 8
    TestEngine e;
    RunOptions o;
    o.stage = c.stage;
    o.character = c.character;
    EXPECT_EQ(run_stage(*e, o).error, c.error);
  }
}
