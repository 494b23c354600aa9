// The end of a song, signed in against a real backend: the stage's score replaces the stored one in the record,
// the record is saved and the score reaches the stage's leaderboard (which keeps the best).
#include <gtest/gtest.h>

#include "online/sign_in.h"
#include "player/user_data.h"
#include "stage/runner.h"
#include "test_backend.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;
using namespace cadence::player;
using namespace cadence::online;
using cadence::testing::ApiCaller;
using cadence::testing::TestBackend;
using cadence::testing::TestEngine;

TEST(SongEnd, TheRunsScoreIsStoredSavedAndRanked) {
  TestBackend server;
  TestEngine e;
  e->settings().set_string("BackendUrl", server.url());
  ASSERT_TRUE(sign_in_and_wait(*e));
  UserDataManager::Instance().User().SongScoreList[1] = 999999;  // an earlier, better run of stage 1
  RunOptions o;
  o.stage = 1;
  RunResult r = run_stage(*e, o);
  ASSERT_EQ(r.end, RunResult::End::Clear) << r.to_text();
  settle_requests(*e);
  int score = std::stoi(r.score);
  EXPECT_EQ(UserDataManager::Instance().User().SongScoreList[1], score);  // replaced, though lower

  ApiCaller api(server.url());
  auto s = api.sign_in(e->app().device_id(), false);
  auto stored = nlohmann::json::parse(s.body["info"]["user_read_only_data"]["UserData"]["value"].get<std::string>());
  EXPECT_EQ(stored["SongScoreList"][1], score);
  auto board = api.post("/v1/leaderboard", {{"statistic_name", "Song_1"}}, s.body["session_ticket"]);
  ASSERT_EQ(board.body["leaderboard"].size(), 1u);
  EXPECT_EQ(board.body["leaderboard"][0]["value"], score);
  EXPECT_TRUE(e.log().contains("Success_Send : UpdateLeaderBoard"));
}

TEST(SongEnd, AReplaySignedInPlaysExactlyAsItDoesOffline) {
  RunResult offline;
  InputScript input;
  {
    TestEngine e;
    RunOptions o;
    o.bot = "sloppy";
    o.seed = 5;
    RunResult recorded = run_stage(*e, o);
    ASSERT_EQ(recorded.end, RunResult::End::Clear) << recorded.to_text();
    input = recorded.input;
  }
  {
    TestEngine e;
    RunOptions o;
    o.replay = input;
    offline = run_stage(*e, o);
  }
  TestBackend server;
  TestEngine e;
  e->settings().set_string("BackendUrl", server.url());
  // As `cadence stage --online` signs in: on frames of no length, before the stage's clock starts.
  ASSERT_TRUE(sign_in_and_wait(*e, nullptr, 15, 0));
  RunOptions o;
  o.replay = input;
  RunResult online = run_stage(*e, o);
  settle_requests(*e);
  EXPECT_EQ(online.to_json(), offline.to_json());  // frames, real seconds and every count
}
