// The game's flow from its first scene, headless, signed in to the backend the game starts inside itself: the new
// player's whole road as `./run play` plays it without a display, a returning player from the title to the hub,
// and with the backend unreachable the connection-lost pop-up and the logo again 5 s later.
#include <gtest/gtest.h>

#include <sstream>

#include "app/flow_runner.h"
#include "frontend/scroll_snap_rect.h"
#include "engine/pump.h"
#include "engine/ui/text.h"
#include "online/network.h"
#include "online/sign_in.h"
#include "player/chara_mgr.h"
#include "formats/file_io.h"
#include "player/user_data.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

using player::CharaMgr;
using player::UserDataManager;

// The scenes a run's output says were loaded, in order.
std::vector<std::string> scenes_loaded(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream in(out);
  std::string frame, kind, index, name;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (words >> frame >> kind >> index >> name && kind == "scene") names.push_back(name);
  }
  return names;
}

std::string play(TestEngine& e, const std::string& script, int frames = -1, bool trace = false) {
  app::FlowOptions options;
  options.input = InputScript::parse(script);
  options.max_frames = frames;
  options.trace = trace;
  std::ostringstream out;
  app::FlowResult result = app::run_flow(*e, options, out);
  EXPECT_TRUE(result.error.empty()) << result.error;
  return out.str();
}

bool shown(TestEngine& e, std::string_view path) { return e->find(path) != nullptr; }

TEST(NewPlayerRoad, FromTheLogoThroughTheFirstChoiceStoryTutorialAndAStageBackToTheSongs) {
  TestEngine e;
  e->app().set_system_locale("en_US");
  const std::string script =
      formats::read_whole_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "input/new_player.txt", 1 << 16);
  std::string out = play(e, script, -1, true);
  EXPECT_EQ(scenes_loaded(out), (std::vector<std::string>{"Logo", "Title", "FirstChoice", "03_CharaSelect", "Story",
                                                          "Tutorial", "Hub", "06_ModeSelect", "SongSelect",
                                                          "03_CharaSelect", "Stage", "SongSelect"}))
      << out;
  // The first choice: Jun, granted and saved; the opening story 202 (its own stat) played before the tutorial,
  // whose portal set the follow-up story 102.
  auto& record = UserDataManager::Instance().User();
  EXPECT_TRUE(record.Chara02);
  EXPECT_FALSE(record.Chara01 || record.Chara03);
  EXPECT_TRUE(record.IsTutorial);
  EXPECT_EQ(record.CurrentCharacter, player::Character::Chara_2);
  EXPECT_NE(out.find("choose jageck"), std::string::npos);
  EXPECT_NE(out.find("confident set to True"), std::string::npos) << "story 202 played";
  EXPECT_EQ(CharaMgr::instance->ChooseStory, 102);
  // Song 2 was played through by the bot and its score kept; the way back shows the song selection on that page.
  EXPECT_EQ(CharaMgr::instance->ChooseStage, 1);
  ASSERT_GT(record.SongScoreList.size(), 1u);
  EXPECT_EQ(record.SongScoreList[1], 8100);
  auto* view = e->find("Canvas/Song image")->get_component<frontend::ScrollSnapRect>();
  EXPECT_EQ(view->_currentPage, 1);
  EXPECT_EQ(e->settings().get_int("lastsong"), 1);
  EXPECT_EQ(e.log().count(LogLevel::Error), 0) << ::testing::PrintToString(e.log().texts());
}

TEST(TitleFlow, AReturningPlayerSignsInAndGoesFromTheTitleToTheHub) {
  TestEngine e;
  e->app().set_system_locale("en_US");  // a language that asks for consent
  {
    // A record whose first choice is made, stored in the backend as an earlier run left it.
    std::string why;
    ASSERT_TRUE(online::sign_in_and_wait(*e, &why)) << why;
    auto& record = UserDataManager::Instance().User();
    record.IsTutorial = true;
    record.Chara01 = true;
    UserDataManager::Save();
    online::settle_requests(*e);
  }
  std::string out = play(e, "200 click-on Canvas/Consent/Agree\n", 215);
  EXPECT_EQ(scenes_loaded(out), (std::vector<std::string>{"Logo", "Title"}));
  EXPECT_TRUE(shown(e, "Canvas/Touch/Prompt")) << "signed in: the touch prompt shows";
  EXPECT_FALSE(shown(e, "Canvas/Loading"));
  EXPECT_TRUE(shown(e, "Canvas/Touch/Account/Guest"));
  EXPECT_FALSE(shown(e, "Canvas/Touch/Account/Google"));
  EXPECT_EQ(e->find("Canvas/Touch/Account/Id")->get_component<Text>()->text, CharaMgr::instance->UserId);
  EXPECT_FALSE(CharaMgr::instance->UserId.empty());

  // Again from the logo, consent given: the start button leads to the hub 2 s after the tap.
  out = play(e, "200 click-on Canvas/Touch\n400 quit\n");
  EXPECT_EQ(scenes_loaded(out), (std::vector<std::string>{"Logo", "Title", "Hub"}));
  EXPECT_NE(out.find("200 click Canvas/Touch"), std::string::npos) << out;
  EXPECT_NE(out.find("320 scene 5 Hub"), std::string::npos) << out;
}

TEST(TitleFlow, WithTheBackendDownTheLostPopupShowsAndTheLogoReturnsFiveSecondsLater) {
  struct Unreachable {
    Unreachable() { online::Network::set_backend_override("http://127.0.0.1:9"); }
    ~Unreachable() { online::Network::set_backend_override(""); }
  } backend_down;
  TestEngine e;
  e->app().set_system_locale("ko_KR");  // no consent pop-up standing the game still
  std::string out = play(e, "", 121);
  ASSERT_EQ(scenes_loaded(out), (std::vector<std::string>{"Logo", "Title"}));
  // The refusal comes from a socket, in real time.
  ASSERT_TRUE(pump_until(*e, [&] { return shown(e, "Canvas/LostPopup"); }, 10));
  e.run_seconds(4.9);
  EXPECT_EQ(e->scenes().active_scene()->name(), "Title");
  EXPECT_FALSE(shown(e, "Canvas/Touch")) << "the touch prompt never shows";
  e.run_seconds(0.2);
  EXPECT_EQ(e->scenes().active_scene()->name(), "Logo");
}

}  // namespace
}  // namespace cadence::testing
