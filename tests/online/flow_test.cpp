// The title's flow and the version concerns, on canned answers: the connection-lost pop-up and restart, the
// version page compare, and the record's migration between data versions.
#include <gtest/gtest.h>

#include "fake_transport.h"
#include "online/sign_in.h"
#include "online/version_check.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "test_engine.h"
#include "title_scene.h"

namespace cadence::testing {
namespace {

using namespace cadence::online;
using namespace cadence::player;

using namespace cadence::online;
using namespace cadence::player;

// An address nothing listens on: every request is answered by the fake transport.
constexpr const char* kFakeBackend = "http://backend.test";

// Steps an engine frame by frame and lets the title, the version components and the record's
// migration react to canned or missing answers. The title test waits for the pop-up and then times
// the scene change. The version tests compare a component's own version with the text of a fetched
// page and watch a notice object. Migration is tried first as a plain function over a table of
// versions, then through the GameVer component, which also saves the record or shows the player's
// id. The last test covers the account panel's text and badges.
TEST(Title, WithoutTheBackendThePopupShowsAndTheLogoLoadsFiveSecondsLater) {
  TestEngine engine{CADENCE_TEST_DATA_DIR "/content"};
  engine->settings().set_string("BackendUrl", kFakeBackend);
  FakeTransport transport;  // answers nothing: the backend is down
  CharaMgr& chara = engine->create_object("CharaMgr").add_component<CharaMgr>();
  StartBtn& button = title_with_start_button(*engine);
  GameObject* popup = button.lostpopup.get();
  // The frame in which the pop-up shows is not fixed, so this stops at the first one that has it,
  // at most 60 frames on. The five seconds are measured from there: still waiting after 4.9,
  // loaded by 5.1.
  for (int frame = 0; frame < 60 && !popup->active_self(); ++frame) engine.run(1);
  ASSERT_TRUE(popup->active_self());
  EXPECT_FALSE(transport.sent().empty());
  EXPECT_FALSE(chara.LoadingEnd);
  engine.run_seconds(4.9);
  EXPECT_NE(engine->scenes().active_scene()->name(), "00_Logo");
  engine.run_seconds(0.2);
  ASSERT_NE(engine->scenes().active_scene(), nullptr);
  EXPECT_EQ(engine->scenes().active_scene()->name(), "00_Logo");
}

class VersionPageTest : public ::testing::TestWithParam<std::pair<std::string, bool>> {};

TEST_P(VersionPageTest, TheNoticeShowsExactlyWhenThePageDiffers) {
  auto [page, shown] = GetParam();
  TestEngine engine;
  engine->settings().set_string("BackendUrl", kFakeBackend);
  FakeTransport transport;
  transport.on("/versioncheck", 200, page);
  GameObject& notice = engine->create_object("notice");
  // Starts in the opposite state, so the expected one has to come from the component.
  notice.set_active(!shown);
  auto& update = engine->create_object("GameUpdate").add_component<GameUpdate>();
  update.CurVersion = "1.0.0";
  update.newVersionAvailable = notice;
  engine.run(3);  // woken, asked, answered a frame later
  ASSERT_EQ(transport.sent().size(), 1u);
  EXPECT_EQ(transport.sent()[0].method, "GET");
  EXPECT_EQ(update.latsetVersion, page);
  EXPECT_EQ(notice.active_self(), shown);
  EXPECT_TRUE(engine.log().contains("Current Version1.0.0Lastest Version" + page));
}

// The second page differs from 1.0.0 by a line break alone and still raises the notice: the texts
// are compared exactly, without trimming.
INSTANTIATE_TEST_SUITE_P(Pages, VersionPageTest,
                         ::testing::Values(std::pair<std::string, bool>{"1.0.0", false},
                                           std::pair<std::string, bool>{"1.0.0\n", true},
                                           std::pair<std::string, bool>{"1.1.0", true}));

TEST(VersionOffline, GameUpdateKeepsItsTextWhileTheVariantShowsTheError) {
  TestEngine engine;
  engine->settings().set_string("BackendUrl", kFakeBackend);
  FakeTransport transport;  // no answers: unreachable
  GameObject& notice_a = engine->create_object("a");
  GameObject& notice_b = engine->create_object("b");
  auto& update = engine->create_object("GameUpdate").add_component<GameUpdate>();
  // Both texts start equal. The failed request leaves latsetVersion as it is, so the comparison
  // finds no difference and hides notice_a. VersionCheck's latsetVersion gets filled instead, and
  // notice_b shows.
  update.CurVersion = update.latsetVersion = "1.0.0";
  update.newVersionAvailable = notice_a;
  auto& check = engine->create_object("VersionCheck").add_component<VersionCheck>();
  check.CurVersion = "1.0.0";
  check.newVersionAvailable = notice_b;
  notice_a.set_active(true);
  notice_b.set_active(false);
  engine.run(3);
  EXPECT_EQ(engine.log().count("Current Version1.0.0Lastest Version1.0.0"), 1);
  EXPECT_TRUE(engine.log().contains("error get page"));
  EXPECT_EQ(update.latsetVersion, "1.0.0");
  EXPECT_FALSE(notice_a.active_self());
  EXPECT_FALSE(check.latsetVersion.empty());
  EXPECT_TRUE(notice_b.active_self());
}

TEST(Migration, EachListedStepChangesItsPositionsAndNothingElse) {
  // The versions build and record go in; owned and not_owned list the positions forced to each
  // state, and line is the returned text, empty when nothing is migrated.
  struct Case {
    int build, record;
    std::vector<int> owned, not_owned;
    std::string line;
  };
  auto range = [](int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  };
  auto join = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A jump over several versions clears the positions of the steps between, so 0 => 3 clears 31 to
  // 34, 36 to 39 and 41 to 44. Position 1 is granted by 0 => 1 alone, not by the longer jumps from
  // 0. A newer record, an equal one and a build of 4 leave the record untouched and give an empty
  // line.
  const Case cases[] = {
      {1, 0, {1}, range(31, 34), "version 0 => 1"},
      {2, 1, {}, range(36, 39), "version 1 => 2"},
      {2, 0, {}, join(range(31, 34), range(36, 39)), "version 0 => 2"},
      {3, 2, {}, range(41, 44), "version 2 => 3"},
      {3, 1, {}, join(range(36, 39), range(41, 44)), "version 1 => 3"},
      {3, 0, {}, join(join(range(31, 34), range(36, 39)), range(41, 44)), "version 0 => 3"},
      {0, 2, {}, {}, ""},
      {2, 3, {}, {}, ""},
      {4, 1, {}, {}, ""},
      {2, 2, {}, {}, ""},
  };
  for (const Case& c : cases) {
    UserData r;
    r.GameVersion = c.record;
    // Starting with position 1 locked and the others owned makes a change visible in both
    // directions.
    for (int i = 0; i < 45; ++i) r.SkinOpenList.push_back({"s" + std::to_string(i), i != 1});  // all owned but 1
    EXPECT_EQ(migrate_record(r, c.build), c.line) << c.build << " " << c.record;
    for (int i = 0; i < 45; ++i) {
      bool expected = i != 1;
      if (std::count(c.owned.begin(), c.owned.end(), i)) expected = true;
      if (std::count(c.not_owned.begin(), c.not_owned.end(), i)) expected = false;
      EXPECT_EQ(r.SkinOpenList[i].IsUnlock, expected) << c.line << " position " << i;
    }
  }
}

}  // namespace
}  // namespace cadence::testing

namespace cadence::testing {
namespace {

class PanelTest : public ::testing::Test {
 protected:
  TestEngine engine;
  CharaMgr& chara = engine->create_object("CharaMgr").add_component<CharaMgr>();
};

TEST_F(PanelTest, GameVerMigratesAnOlderRecordOnceAndSavesIt) {
  UserDataManager::Instance().SetUserData(UserData{});  // the account's record, as the sign-in hands it over
  UserData& r = UserDataManager::Instance().User();
  r.GameVersion = 1;
  for (int i = 0; i < 45; ++i) r.SkinOpenList.push_back({"s", true});
  GameObject& pop = engine->create_object("errorpop");
  pop.set_active(false);
  auto& ver = engine->create_object("GameVer").add_component<GameVer>();
  ver.Gamever = 3;
  ver.errorpop = pop;
  engine.run(1);
  EXPECT_EQ(r.GameVersion, 3);
  // Positions 35 and 40 lie just outside the cleared ranges 36 to 39 and 41 to 44, so they must
  // stay owned; the other positions are the edges of those ranges.
  for (int p : {35, 36, 39, 40, 41, 44}) EXPECT_EQ(r.SkinOpenList[p].IsUnlock, p == 35 || p == 40) << p;
  EXPECT_EQ(engine.log().count("Send : UserDataSave"), 1);
  EXPECT_EQ(engine.log().count("version 1 => 3"), 1);
  auto texts = engine.log().texts();
  // The save is logged before the migration line.
  EXPECT_LT(std::find(texts.begin(), texts.end(), "Send : UserDataSave"),
            std::find(texts.begin(), texts.end(), "version 1 => 3"));
  EXPECT_FALSE(pop.active_self());
}

TEST_F(PanelTest, GameVerShowsTheIdWhenTheRecordIsNewerThanTheBuild) {
  chara.UserPlatform = "Guest";
  chara.UserId = "A1B2";
  UserData& r = UserDataManager::Instance().User();
  r.GameVersion = 3;
  r.SkinOpenList.assign(45, {"s", true});
  GameObject& pop = engine->create_object("errorpop");
  pop.set_active(false);
  auto& text = engine->create_object("yourid").add_component<Text>();
  auto& ver = engine->create_object("GameVer").add_component<GameVer>();
  ver.Gamever = 2;
  ver.errorpop = pop;
  ver.youridtext = text;
  engine.run(1);
  EXPECT_TRUE(pop.active_self());
  EXPECT_EQ(text.text, "YourId  GuestA1B2");
  // A newer record is neither lowered to the build's version nor changed nor saved.
  EXPECT_EQ(r.GameVersion, 3);
  EXPECT_EQ(r.SkinOpenList, std::vector<GatchaProb>(45, {"s", true}));
  EXPECT_EQ(engine.log().count("Send : UserDataSave"), 0);
}

TEST_F(PanelTest, TheAccountPanelShowsTheIdAndOneBadge) {
  // The number is the index of the one badge left active; an empty platform counts as a guest.
  const std::pair<const char*, int> cases[] = {{"GooglePlay", 0}, {"AppStore", 1}, {"Guest", 2}, {"", 2}};
  for (auto [where, badge] : cases) {
    chara.UserPlatform = where;
    chara.UserId = "P-77";
    auto& text = engine->create_object("usernumber").add_component<Text>();
    auto& panel = engine->create_object("UserId").add_component<UserId>();
    panel.usernumber = text;
    // Filled in before the frame below runs, because that one frame is all the panel gets to set
    // its text and badges.
    for (int i = 0; i < 3; ++i) panel.platform.push_back(engine->create_object("badge"));
    engine.run(1);
    EXPECT_EQ(text.text, "P-77");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel.platform[i]->active_self(), i == badge) << where << " " << i;
  }
}

}  // namespace
}  // namespace cadence::testing
