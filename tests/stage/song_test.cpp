// The music trigger's markers: the song starts at its marker, each speed marker raises the pitch (not the scroll),
// and the end marker pauses the song and hands the end of the run on.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "stage/song.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using namespace cadence::player;
using cadence::stage::testing::StageFixture;

namespace {
// A marker of the level as the music trigger meets it.
BoxCollider& marker(StageFixture& s, const char* tag) {
  auto& o = s.e->create_object(std::string("marker ") + tag);
  o.tag = tag;
  return o.add_component<BoxCollider>();
}
}  // namespace

TEST(Song, MarkersStartSpeedUpAndEndTheSong) {
  StageFixture s(1);  // starts at speed 0.8
  s.run(5);
  auto& trigger = *s.e->find("MusicStarter")->get_component<MusicStarter>();
  AudioSource& song = *trigger.audioData;
  const float scroll = s.e->find("LevelMaker")->get_component<Levelplayer>()->BPM;
  EXPECT_FALSE(song.is_playing());

  trigger.on_trigger_enter(marker(s, "MusicStarter"));
  EXPECT_TRUE(song.is_playing());
  EXPECT_TRUE(s.state().musicstart);
  EXPECT_TRUE(s.state().getpause);

  trigger.on_trigger_enter(marker(s, "SpeedChange"));
  trigger.on_trigger_enter(marker(s, "SpeedChange"));
  EXPECT_FLOAT_EQ(song.pitch, 1 + 2 * trigger.AudioAccel);
  EXPECT_EQ(s.e->find("LevelMaker")->get_component<Levelplayer>()->BPM, scroll);
  EXPECT_EQ(s.e.log().count("SpeedUp"), 2);

  s.run_seconds(1);
  const float at = song.time();
  trigger.on_trigger_enter(marker(s, "End"));
  EXPECT_TRUE(song.is_paused());
  EXPECT_TRUE(s.state().musicend);
  EXPECT_EQ(s.state().speedmult, 1);
  EXPECT_NEAR(s.e->time().time_scale(), 0.8, 1e-6);  // applied only by a later resume
  s.run(2);
  EXPECT_FLOAT_EQ(song.time(), at);  // the song stays where the end marker stopped it
  // The character stats hand the end on and the main loop opens the clear screen ResultDelay real seconds later.
  EXPECT_FALSE(s.state().musicend);
  EXPECT_FALSE(s.state().resultpop);
  EXPECT_FALSE(s.main().Gameclear->active_self());
  s.run_seconds(s.main().ResultDelay + 0.1);
  EXPECT_TRUE(s.e.log().contains("yataa"));
  EXPECT_TRUE(s.main().Gameclear->active_self());
}

TEST(Song, TheEndMarkerStoresAndRanksOnlyAStageTheSelectionNamed) {
  struct Case {
    const char* what;
    bool selection;  // whether the selection state is there at the end
    int stage;       // what it names
  };
  for (const Case c : {Case{"no selection state", false, 0}, Case{"a negative stage", true, -1}}) {
    SCOPED_TRACE(c.what);
    StageFixture s;
    s.run(5);
    auto& scores = UserDataManager::Instance().User().SongScoreList;
    scores.assign(3, 0);
    scores[0] = 1234;  // stage 0's earlier score
    s.state().nowscore = 50;
    if (c.selection)
      CharaMgr::instance->ChooseStage = c.stage;
    else
      s.e->destroy(&CharaMgr::instance->game_object());
    s.run(1);
    auto& trigger = *s.e->find("MusicStarter")->get_component<MusicStarter>();
    trigger.on_trigger_enter(marker(s, "End"));
    EXPECT_TRUE(s.state().musicend);  // the song ends all the same
    EXPECT_EQ(scores, (std::vector<int32_t>{1234, 0, 0}));
    EXPECT_FALSE(s.e.log().contains("Send : UpdateLeaderBoard"));
    EXPECT_TRUE(s.e.log().contains(c.selection ? "UpdateLeaderBoard: no stage -1; the score is not sent"
                                               : "No selection state: the score of this run is not stored or ranked"));
  }
}
