// The clear screen's result: the counts it shows, the rank (and its sting) after its pause and the way back after
// 6.5 s.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "stage/result.h"
#include "stage/song.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::stage::testing::StageFixture;

namespace {
// Opens the clear panel on a run that scored `score` of `total`, with the level stopped.
ScoreCounter& open_result(StageFixture& s, int score, int total, const std::string& picture = "") {
  s.info().Life = 999;
  s.e->find("LevelMaker")->get_component<Levelplayer>()->start_ = false;
  s.e->find("SongPlayer")->get_component<Songinfo>()->imagelocation = picture;
  s.run_seconds(0.5);
  s.state().nowscore = score;
  s.state().totalscore = total;
  s.main().Gameclear->set_active(true);
  s.run(1);
  return *s.e->find_object_of_type<ScoreCounter>();
}
int shown_rank(const ScoreCounter& c) {
  for (size_t i = 0; i < c.Rank.size(); ++i)
    if (c.Rank[i]->active_self()) return static_cast<int>(i);
  return -1;
}
}  // namespace

TEST(Result, RankAfterItsPauseAndTheWayBackAfterSixAndAHalfSeconds) {
  struct Case {
    int score, total;
    int rank;
    const char* rate;
  };
  for (const Case c : {Case{950, 1000, 0, "95"}, Case{949, 1000, 1, "94.9"}, Case{599, 1000, 6, "59.9"}}) {
    SCOPED_TRACE(c.score);
    StageFixture s;
    auto& counter = open_result(s, c.score, c.total);
    EXPECT_EQ(counter.MissCount->text, "0");  // still -1 in the state: shown as no misses
    EXPECT_EQ(counter.EndScore->text, std::to_string(c.score));
    EXPECT_EQ(counter.Rate->text, c.rate);
    EXPECT_FALSE(counter.GotoSelect->active_self());
    // The rank comes 1 s + delay (5.5 s) of game time after the panel opens, the back button 6.5 s of real time.
    s.run_seconds(6.4);
    EXPECT_EQ(shown_rank(counter), -1);
    EXPECT_FALSE(counter.GotoSelect->active_self());
    SoundBoard& board = s.e->audio().board();
    EXPECT_EQ(board.cue_source("RankSting"), nullptr) << "the sting before its letter";
    s.run_seconds(0.2);
    EXPECT_EQ(shown_rank(counter), c.rank);
    AudioSource* sting = board.cue_source("RankSting");
    ASSERT_NE(sting, nullptr) << "no sting with the rank";
    EXPECT_TRUE(sting->is_playing());
    EXPECT_LT(sting->time(), 0.2f) << "the sting began before the letter";
    EXPECT_EQ(sting->output.name, "SFX");
    EXPECT_TRUE(counter.GotoSelect->active_self());
  }
}

TEST(Result, AMissingPictureIsReportedAndTheScoresStillShow) {
  StageFixture s;
  auto& counter = open_result(s, 500, 1000, "SongImage/NoSuchDisk");
  EXPECT_FALSE(counter.Shoot);
  EXPECT_EQ(counter.EndScore->text, "500");
  EXPECT_EQ(s.e.log().count(LogLevel::Warning) > 0, true);
  s.run_seconds(7);
  EXPECT_EQ(shown_rank(counter), 6);
}
