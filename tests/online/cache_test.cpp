// The data cache, the record's JSON and its owner, and the completion queue, without a backend.
#include <gtest/gtest.h>

#include "online/http_client.h"
#include "online/server_data.h"
#include "player/user_data.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

using namespace cadence::online;
using namespace cadence::player;

// Drives the completion queue, the data cache and the record's JSON directly. The queue test
// passes frame numbers by hand to push and drain. The cache tests hand finished answers to
// ServerData's Result methods, then read the outcome from the cache, from the shared
// UserDataManager record and from the engine's log. The JSON tests write a record to text, read it
// back, and try which number spellings and wrong kinds the reader takes or refuses.
TEST(CompletionQueue, RunsInArrivalOrderAndNeverInTheFrameTheRequestWasSent) {
  CompletionQueue q;
  std::vector<int> ran;
  q.push(4, [&] { ran.push_back(1); });
  q.push(5, [&] { ran.push_back(2); });
  q.push(3, [&] { ran.push_back(3); });  // arrived last, though sent earliest
  q.drain(5);
  EXPECT_EQ(ran, std::vector<int>{1});  // the second was sent in frame 5 and holds back the third
  q.drain(6);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(q.pending(), 0u);
}

class CacheTest : public ::testing::Test {
 protected:
  TestEngine engine;
  // Built from engine, so it has to stay declared after it: members are initialised in declaration
  // order.
  ServerData& cache = engine->create_object("cache").add_component<ServerData>();
};

TEST_F(CacheTest, UnixTimeStampAddsTheWholeSecondsOfRealTimeSinceTheAnswer) {
  engine.run(10);
  cache.ResultServerTimeSuccess(1000000);
  // The fraction is dropped, not rounded: 1000000 plus 90.6 seconds gives 1000090, where rounding
  // would give 1000091. The ten frames run before the answer must not count.
  engine.run_seconds(90.6, 0.1);
  EXPECT_EQ(cache.UnixTimeStamp(), 1000090);
  EXPECT_EQ(cache.ServerDateTime().time_since_epoch().count(), 1000090);
}

TEST_F(CacheTest, ASignInWithoutCombinedInformationOnlySetsTheIdAndTheFlag) {
  UserDataManager& owner = UserDataManager::Instance();
  LoginResult result;
  result.PlayerId = "P1";
  cache.ResultSignInSuccess(result);
  EXPECT_TRUE(cache.IsLogin());
  EXPECT_EQ(*cache.PlayerId(), "P1");
  EXPECT_FALSE(cache.TitleData());
  EXPECT_FALSE(owner.has_user());
  EXPECT_FALSE(owner.GachaModel);
}

TEST_F(CacheTest, TitleDataIsReadBeforeTheRecordSoAFreshRecordUsesIt) {
  LoginResult result;
  result.PlayerId = "P1";
  CombinedInfo info;
  info.TitleData = std::map<std::string, std::string>{
      {"SongLength", "12"}, {"GachaSkinTable", R"({"Datas":[{"ID":"a","IsUnlock":true},{"ID":"b","IsUnlock":false}]})"}};
  // Present but empty, which is not the same as absent: the read-only step still starts, finds no
  // record and makes a fresh one, which must already see the title data's 12 songs and two skins.
  info.UserReadOnlyData.emplace();
  result.InfoResultPayload = info;
  cache.ResultSignInSuccess(result);
  const UserData& r = UserDataManager::Instance().User();
  EXPECT_EQ(r.SongScoreList.size(), 12u);
  ASSERT_EQ(r.SkinOpenList.size(), 2u);
  EXPECT_TRUE(r.SkinOpenList[0].IsUnlock);
  auto texts = engine.log().texts();
  auto at = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  EXPECT_LT(at("로그인 성공 데이터 읽기 시작"), at("타이틀 데이터 읽기 성공"));
  EXPECT_LT(at("타이틀 데이터 읽기 성공"), at("읽기전용 데이터 읽기 시작"));
  EXPECT_LT(at("읽기전용 데이터 읽기 시작"), at("읽기전용 데이터 없음, 초기화"));
}

TEST_F(CacheTest, UnreadableTitleDataLeavesAUsableRecord) {
  LoginResult result;
  result.PlayerId = "P1";
  CombinedInfo info;
  info.TitleData = std::map<std::string, std::string>{{"SongLength", "many"}, {"GachaSkinTable", "{not json"}};
  result.InfoResultPayload = info;
  cache.ResultSignInSuccess(result);
  const UserData& r = UserDataManager::Instance().User();
  // With SongLength unreadable the record falls back to 37 scores, the same length it has before
  // any sign-in.
  EXPECT_EQ(r.SongScoreList.size(), 37u);
  EXPECT_TRUE(r.SkinOpenList.empty());
  EXPECT_EQ(engine.log().count(LogLevel::Warning), 2);
}

TEST_F(CacheTest, CurrencyBalancesAreAddedOrOverwrittenAndDeletionClearsButKeepsTheFlag) {
  cache.ResultVirtualCurrencySuccess("GD", 10);
  cache.ResultVirtualCurrencySuccess("GD", 25);
  cache.ResultVirtualCurrencySuccess("RB", 3);
  // The second GD answer replaces the first, so the balance is 25 and not 35.
  EXPECT_EQ(*cache.VirtualCurrency(), (std::map<std::string, int32_t>{{"GD", 25}, {"RB", 3}}));
  LoginResult signed_in;
  signed_in.PlayerId = "P";
  cache.ResultSignInSuccess(signed_in);
  cache.ResultCloudScript("UserDataSave", "ok");
  cache.ResultDeletePlayer();
  EXPECT_TRUE(cache.IsLogin());
  EXPECT_FALSE(cache.PlayerId());
  EXPECT_FALSE(cache.VirtualCurrency());
  EXPECT_EQ(cache.FuntionResultData()->at("UserDataSave"), "ok");  // script results stay
  cache.ResultSingInFailed("lost");
  EXPECT_FALSE(cache.IsLogin());
}

TEST_F(CacheTest, BeforeAnySignInTheRecordIsFresh) {
  const UserData& r = UserDataManager::Instance().User();
  EXPECT_EQ(r.SongScoreList, std::vector<int32_t>(37, 0));
  EXPECT_EQ(r.CurrentCharacter, Character::None);
  EXPECT_FALSE(r.IsTutorial);
  EXPECT_EQ(UserDataManager::Instance().game_object().name, "UserDataManager");
}

TEST_F(CacheTest, AFreshRecordTakesTheTablesOwnershipButNotAnEarlierRecordsUnlocks) {
  UserDataManager& owner = UserDataManager::Instance();
  owner.GachaModel = RecvGachaModel{{{"a", true}, {"b", false}}};
  owner.Init();
  owner.User().SkinOpenList[1].IsUnlock = true;
  // The second Init builds the list from the table again. Position 1 comes back locked only if the
  // first record got its own copy; a list shared with GachaModel would have carried the unlock
  // over.
  owner.Init();
  EXPECT_FALSE(owner.User().SkinOpenList[1].IsUnlock);
  EXPECT_FALSE(owner.GachaModel->Datas[1].IsUnlock);
}

TEST(UserDataJson, FieldsInDeclarationOrderEnumsAsNumbers) {
  UserData r;
  r.SongScoreList = {5, 0};
  r.SkinOpenList = {{"Chara01_A", true}};
  // Compares the exact text, so reordering, renaming or adding a field in the written JSON fails
  // here. Character::None is written as -1.
  EXPECT_EQ(to_json_text(r),
            R"({"SongScoreList":[5,0],"CurrentSkin":0,"CurrentCharacter":-1,"IsTutorial":false,"SongLength":0,)"
            R"("GameVersion":0,"GDPRagree":false,"SkinOpenList":[{"ID":"Chara01_A","IsUnlock":true}],"Chara01":false,)"
            R"("Chara02":false,"Chara03":false,"Chara04":false,"Chara05":false,"Chara06":false,"Chara07":false,)"
            R"("Chara08":false,"Chara09":false})");
  auto back = user_data_from_json(to_json_text(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->SkinOpenList, r.SkinOpenList);
  EXPECT_EQ(back->CurrentCharacter, Character::None);
}

TEST(UserDataJson, AWrongKindAnywhereRefusesTheWholeRecord) {
  // Besides wrong JSON kinds, the list holds whole numbers that do not fit 32 bits:
  // 18446744073709551615 would turn into -1 if simply cut down, and 2147483648.0 is one past the
  // largest int32_t. A refusal must also leave a reason in why.
  const char* bad[] = {R"([1])", R"({"SongScoreList":"x"})", R"({"SongScoreList":[1.5]})", R"({"IsTutorial":1})",
                       R"({"SkinOpenList":[{"ID":3}]})", R"({"CurrentSkin":99999999999})", "not json",
                       R"({"SongScoreList":[18446744073709551615]})", R"({"GameVersion":2147483648.0})",
                       R"({"CurrentSkin":"1"})"};
  for (const char* text : bad) {
    std::string why;
    EXPECT_FALSE(user_data_from_json(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  // A missing field is no error: it keeps its default, here an empty score list.
  auto partial = user_data_from_json(R"({"IsTutorial":true})");
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->IsTutorial);
  EXPECT_TRUE(partial->SongScoreList.empty());
}

TEST(UserDataJson, WholeNumbersMayBeSpeltWithAFraction) {
  // The value counts, not the spelling: 8.1e3 is 8100, -0.0 is 0, and 2147483647.0 is the largest
  // value that still fits.
  auto r = user_data_from_json(R"({"SongScoreList":[0.0,8100.0,8.1e3,-0.0,2147483647.0],"CurrentCharacter":-1.0,)"
                               R"("CurrentSkin":4.0,"GameVersion":3e0})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->SongScoreList, (std::vector<int32_t>{0, 8100, 8100, 0, 2147483647}));
  EXPECT_EQ(r->CurrentCharacter, Character::None);
  EXPECT_EQ(r->CurrentSkin, Skin::Color_E);
  EXPECT_EQ(r->GameVersion, 3);
}

}  // namespace
}  // namespace cadence::testing
