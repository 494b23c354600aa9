// Signing in, the record's round trip, the score upload and a backend that is down, against a real backend.
#include <gtest/gtest.h>

#include "backend/platform_code.h"
#include "stage/score_upload.h"
#include "online_fixture.h"

namespace cadence::testing {
namespace {

using nlohmann::json;
using namespace cadence::stage;

// Follows the order inside one sign-in: the cache is filled, the success callback runs, and only
// then does CharaMgr get the player's identity. LoginWithDevice is called directly because the
// middle moment can be seen only from within the callback.
TEST_F(OnlineTest, GuestSignInFillsTheCacheThenCallsSuccessThenSetsTheSelectionState) {
  ServerManager& sm = ServerManager::Instance();
  engine.run(1);
  int64_t sent = engine->time().frame_count();
  // Both flags start at the failing value, so a callback that never looked could not make the test
  // pass.
  bool cache_ready = false, identity_early = true;
  int64_t answered = 0;
  sm.LoginWithDevice(true, [&] {
    answered = engine->time().frame_count();
    cache_ready = sm.IsLogin() && UserDataManager::Instance().has_user();
    identity_early = chara->LoadingEnd || !chara->UserId.empty();
  }, nullptr);
  ASSERT_TRUE(pump_until([&] { return answered != 0; }));
  // The answer has to arrive on a later frame than the call, never from inside it.
  EXPECT_GT(answered, sent);
  EXPECT_TRUE(cache_ready);
  EXPECT_FALSE(identity_early);
  EXPECT_EQ(chara->UserPlatform, "Guest");
  EXPECT_TRUE(chara->LoadingEnd);
  ASSERT_TRUE(sm.PlayerId());
  EXPECT_EQ(chara->UserId, *sm.PlayerId());
  EXPECT_TRUE(engine.log().contains("읽기전용 데이터 없음, 초기화"));

  // A first sign-in builds a fresh record from the table and song count just received.
  const UserData& r = UserDataManager::Instance().User();
  // One zero for each of the 37 songs that the test backend's title data announces.
  EXPECT_EQ(r.SongScoreList, std::vector<int32_t>(37, 0));
  EXPECT_EQ(r.CurrentCharacter, Character::None);
  EXPECT_FALSE(r.IsTutorial);
  ASSERT_EQ(r.SkinOpenList.size(), 45u);
  EXPECT_EQ(r.SkinOpenList[5].ID, "Chara02_A");
  EXPECT_EQ(r.SkinOpenList, UserDataManager::Instance().GachaModel->Datas);
}

TEST_F(OnlineTest, PlatformSignInAlwaysAsksForTheAccountToBeMade) {
  Network::instance().platform().set_account("player@platform", kTestSecret);
  // The helper passes create as false and the account is made all the same, because a platform
  // account is set and the sign-in goes that way.
  ASSERT_TRUE(sign_in_as_device(/*create=*/false));
  EXPECT_EQ(chara->UserPlatform, "GooglePlay");
  // The account now exists on the backend under the platform account, not under the device id.
  ApiCaller api(server.url());
  // Asking without creating gives 404, which proves that no guest was made for the device id on
  // the side.
  EXPECT_EQ(api.sign_in(engine->app().device_id(), false).status, 404);
  // A second code for the same account, made by the test itself, must lead to the same player.
  std::string again = backend::make_platform_code(kTestSecret, "player@platform", time(nullptr));
  EXPECT_EQ(api.post("/v1/login/platform", {{"auth_code", again}}).body["player_id"], chara->UserId);
}

TEST_F(OnlineTest, APlatformCodeTheBackendCannotVerifyFailsTheSignIn) {
  // The code is made with a secret other than the one the backend checks against, so the refusal
  // comes from the backend and not from the game.
  Network::instance().platform().set_account("player@platform", "a-secret-the-backend-does-not-know");
  EXPECT_FALSE(sign_in_as_device());
  EXPECT_FALSE(chara->LoadingEnd);
  EXPECT_TRUE(engine.log().contains("InvalidPlatformCode (1021): the platform code is not valid"));
}

TEST_F(OnlineTest, TheRecordComesBackThroughUserDataSaveAndIsPaddedToTheSongCount) {
  ASSERT_TRUE(sign_in_as_device());
  struct Case {
    size_t saved, expected;
  };
  // A list shorter than the song count is filled up to 37, while one that is longer keeps its 40
  // entries and is not cut.
  for (Case c : {Case{30, 37}, Case{40, 40}}) {
    UserData& r = UserDataManager::Instance().User();
    r.SongScoreList.assign(c.saved, 0);
    // Each entry gets its own value, so a shifted or shortened list shows: the last one saved is
    // 129 for 30 entries and 139 for 40.
    for (size_t i = 0; i < c.saved; ++i) r.SongScoreList[i] = static_cast<int32_t>(100 + i);
    r.CurrentCharacter = Character::Chara_2;
    r.SkinOpenList[7].IsUnlock = true;
    UserDataManager::Save();
    UserDataManager::Instance().Init();  // forget it here, so only the backend can bring it back
    // The sign-in goes out after the save on the same ordered connection, so its answer already
    // holds the saved record.
    ASSERT_TRUE(sign_in_as_device());
    const UserData& back = UserDataManager::Instance().User();
    ASSERT_EQ(back.SongScoreList.size(), c.expected) << c.saved;
    EXPECT_EQ(back.SongScoreList[c.saved - 1], static_cast<int32_t>(100 + c.saved - 1));
    // Only the padded case has entries beyond the saved ones; its last, index 36, must be 0.
    if (c.expected > c.saved) {
      EXPECT_EQ(back.SongScoreList.back(), 0);
    }
    EXPECT_EQ(back.CurrentCharacter, Character::Chara_2);
    EXPECT_TRUE(back.SkinOpenList[7].IsUnlock);
    EXPECT_TRUE(engine.log().contains("읽기전용 데이터 읽기 성공"));
  }
}

TEST_F(OnlineTest, SongEndStoresTheScoreSavesItAndSendsItAsJsonText) {
  ASSERT_TRUE(sign_in_as_device());
  for (auto [stage, score] : {std::pair{3, 1200}, {3, 800} /* a worse run still replaces it */, {0, 55}}) {
    // The score has to be stored first: send_stage_score is given only the stage and takes the
    // value from the live record.
    store_stage_score(stage, score);
    send_stage_score(stage);
  }
  // The argument is a map with one entry whose value is JSON written out as text, not a nested
  // object. The value is 800, the later run, though 1200 was better.
  EXPECT_EQ(leaderboard_argument(3), (std::map<std::string, std::string>{{"Data", R"({"LeaderName":"Song_3","Value":800})"}}));
  EXPECT_EQ(leaderboard_argument(0).at("Data"), R"({"LeaderName":"Song_0","Value":55})");
  settle();
  EXPECT_EQ(engine.log().count("Success_Send : UpdateLeaderBoard"), 3);
  json stored = stored_record();
  EXPECT_EQ(stored["SongScoreList"][3], 800);
  EXPECT_EQ(stored["SongScoreList"][0], 55);
  // The board keeps the player's best: the backend's ranking rule.
  ApiCaller api(server.url());
  // The board is read with another player's ticket. That player has sent no score, so a single row
  // is expected.
  std::string t = api.sign_in("someone").body["session_ticket"];
  auto board = api.post("/v1/leaderboard", {{"statistic_name", "Song_3"}}, t);
  ASSERT_EQ(board.body["leaderboard"].size(), 1u);
  EXPECT_EQ(board.body["leaderboard"][0]["value"], 1200);
}

TEST_F(OnlineTest, AFailedPlatformLoginClearsTheCacheAndSignsOut) {
  ASSERT_TRUE(sign_in_as_device());
  ServerManager& sm = ServerManager::Instance();
  // Shows that there is something to clear; otherwise the empty checks at the end would prove
  // nothing.
  ASSERT_TRUE(sm.TitleData());
  int code = 0;
  // The id is unknown and may not be created, so the backend refuses with 1020. Unlike a failed
  // device sign-in, this one also empties the cache that the earlier sign-in filled.
  sm.LoginWithPlatform("nobody-has-this-id", false, nullptr, [&](int c) { code = c; });
  ASSERT_TRUE(pump_until([&] { return code != 0; }));
  EXPECT_EQ(code, 1020);
  EXPECT_FALSE(sm.IsLogin());
  EXPECT_FALSE(sm.PlayerId());
  EXPECT_FALSE(sm.TitleData());
  EXPECT_FALSE(sm.VirtualCurrency());
}

TEST_F(OnlineTest, OtherOperationsReportTheirOutcome) {
  ASSERT_TRUE(sign_in_as_device());
  ServerManager& sm = ServerManager::Instance();
  int answers = 0;
  std::vector<bool> results;
  // Results are kept in the order the answers come, which is the order of the calls: the second,
  // the name that is too short, is the one false.
  auto record = [&](bool ok) {
    results.push_back(ok);
    ++answers;
  };
  sm.UpdateDisplayName("Beat Keeper", record);
  sm.UpdateDisplayName("x", record);  // too short: the backend refuses
  sm.GetTitleData(record);
  sm.GetCatalogItems(record);
  sm.GetServerTime(record);
  sm.WriteEvent("stage_clear", {{"stage", 3}});
  ASSERT_TRUE(pump_until([&] { return answers == 5; }));
  EXPECT_EQ(results, (std::vector<bool>{true, false, true, true, true}));
  EXPECT_TRUE(engine.log().contains("UpdateDisplayName : Beat Keeper"));
  EXPECT_TRUE(engine.log().contains("Success_UpdateDisplayName : Beat Keeper"));
  EXPECT_TRUE(engine.log().contains("Error_UpdateDisplayName : InvalidDisplayName (1050): a display name is 3 to 25 "
                                    "printable characters"));
  EXPECT_EQ(*sm.DisplayName(), "Beat Keeper");
  EXPECT_EQ(sm.CatalogItems()->size(), 9u);
  EXPECT_NEAR(static_cast<double>(sm.UnixTimeStamp()), static_cast<double>(time(nullptr)), 5);
  // WriteEvent has no callback here and is not among the five answers, so its log line is what the
  // test waits for.
  ASSERT_TRUE(pump_until([&] {
    for (auto& line : engine.log().texts())
      if (line.rfind("WriteEvent : {\"event_id\"", 0) == 0) return true;
    return false;
  }));

  // Link a second id, sign in with it elsewhere, then unlink it.
  bool linked = false, unlinked = false;
  int refused = 0;
  sm.LinkWithPlatform("second-phone", false, [&] { linked = true; }, nullptr);
  ASSERT_TRUE(pump_until([&] { return linked; }));
  ApiCaller api(server.url());
  EXPECT_EQ(api.sign_in("second-phone", false).body["player_id"], chara->UserId);
  sm.UnlinkWithDevice("second-phone", [&] { unlinked = true; }, nullptr);
  // Sent right behind the first unlink, which has removed the id by the time this one is handled;
  // the backend then refuses it with 1031.
  sm.UnlinkWithDevice("second-phone", nullptr, [&](int c) { refused = c; });
  ASSERT_TRUE(pump_until([&] { return unlinked && refused; }));
  EXPECT_EQ(refused, 1031);
}

TEST_F(OnlineTest, WithTheBackendDownTheSignInFailsAndSavesAreLostQuietly) {
  ASSERT_TRUE(sign_in_as_device());
  std::string player = *ServerManager::Instance().PlayerId();
  // Read before the server stops, so the address set below names a port where nothing answers any
  // more.
  int port = server.port();
  server.stop();
  engine->settings().set_string("BackendUrl", "http://127.0.0.1:" + std::to_string(port));
  EXPECT_FALSE(sign_in_as_device());
  // A failed device sign-in leaves what the last one brought.
  EXPECT_TRUE(ServerManager::Instance().IsLogin());
  EXPECT_EQ(*ServerManager::Instance().PlayerId(), player);
  EXPECT_TRUE(ServerManager::Instance().TitleData());
  UserDataManager::Instance().User().SongScoreList[2] = 999;
  auto saved = save_record();
  // A lost save still reports false to its caller; silence until the time runs out would fail
  // here.
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(*saved);
  // The live record keeps the change for the next save that gets through.
  EXPECT_EQ(UserDataManager::Instance().User().SongScoreList[2], 999);
}

}  // namespace
}  // namespace cadence::testing

namespace cadence::testing {
namespace {

// Runs without the OnlineTest fixture, which would set a BackendUrl, so the CharaMgr and the first
// frame are provided by hand.
TEST(EmbeddedBackend, WithNoAddressTheGameRunsItsOwnBackendInTheDataFolder) {
  TestEngine engine;
  engine->create_object("CharaMgr").add_component<CharaMgr>();
  ServerManager& sm = ServerManager::Instance();
  engine.run(1);
  int outcome = 0;
  sm.LoginWithDevice(true, [&] { outcome = 1; }, [&] { outcome = 2; });
  ASSERT_TRUE(pump_until(*engine, [&] { return outcome != 0; }, 10));
  ASSERT_EQ(outcome, 1);
  EXPECT_TRUE(Network::instance().embedded());
  EXPECT_TRUE(std::filesystem::exists(engine.data_dir() / "backend" / "cadence-backend.db"));
  EXPECT_EQ(UserDataManager::Instance().User().SkinOpenList.size(), 45u);  // the game's own title data
}

}  // namespace
}  // namespace cadence::testing

namespace cadence::testing {
namespace {

// Goes through three ways of being known to the backend, the platform account, a linked id and the
// device id, and then searches the whole log for what each of them uses.
TEST_F(OnlineTest, WhatSignsAPlayerInNeverReachesTheLog) {
  Network::instance().platform().set_account("player@platform", kTestSecret);
  ASSERT_TRUE(sign_in_as_device());
  bool linked = false;
  ServerManager::Instance().LinkWithPlatform("my-secret-custom-id", false, [&] { linked = true; }, nullptr);
  ASSERT_TRUE(pump_until([&] { return linked; }));
  Network::instance().platform().set_account("", "");
  ASSERT_TRUE(sign_in_as_device());  // as a guest, with the device id
  // Gathered after the last sign-in so that the ticket is the current one. An empty text would be
  // found in every line, so a missing ticket fails the check as well.
  const std::string secrets[] = {engine->app().device_id(), "my-secret-custom-id", kTestSecret,
                                 Network::instance().backend().session_ticket()};
  for (const auto& line : engine.log().texts())
    for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
}  // namespace cadence::testing
