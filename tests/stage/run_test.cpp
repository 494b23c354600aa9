// Whole runs of the game's levels: the perfect bot's counts are known from the level, a recorded run replays to the
// same result, nobody at the keys ends in game over, and the runner's clear messages for impossible choices.
#include <gtest/gtest.h>

#include "formats/atomic_file.h"
#include "stage/level_description.h"
#include "stage/runner.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::testing::TestEngine;

namespace {
LevelDescription level(const char* file) {
  return parse_level(*read_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "levels" / file), file);
}
int count(const LevelDescription& l, std::string_view kinds) {
  int n = 0;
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
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.end, RunResult::End::Clear) << r.to_text();
    auto l = level(c.file);
    EXPECT_EQ(r.score, std::to_string(l.total_score()));
    EXPECT_EQ(r.cool, std::to_string(count(l, "ET")));
    EXPECT_EQ(r.good, "0");
    EXPECT_EQ(r.bad, "0");
    EXPECT_EQ(r.miss, "0");
    EXPECT_EQ(r.combo, std::to_string(count(l, "ETW")));
    EXPECT_EQ(r.rate, "100");
    EXPECT_EQ(r.rank, "S");
  }
}

TEST(StageRun, RecordedRunReplaysToTheSameResult) {
  RunResult first;
  {
    TestEngine e;
    RunOptions o;
    o.bot = "sloppy";
    o.seed = 7;
    first = run_stage(*e, o);
  }
  ASSERT_EQ(first.end, RunResult::End::Clear) << first.to_text();
  EXPECT_NE(first.rank, "S");  // the sloppy bot makes mistakes
  TestEngine e;
  RunOptions o;
  o.replay = InputScript::parse(first.input.text());
  RunResult again = run_stage(*e, o);
  EXPECT_EQ(again.to_json(), first.to_json());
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
  for (const Case c : {Case{7, 0, "there is no stage 7"}, Case{0, 8, "there is no character 8"}}) {
    TestEngine e;
    RunOptions o;
    o.stage = c.stage;
    o.character = c.character;
    EXPECT_EQ(run_stage(*e, o).error, c.error);
  }
}
