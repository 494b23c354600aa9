// The game's flow from its first scene, headless, signed in to the backend the game starts inside itself: a
// returning player goes from the title to the hub, and with the backend unreachable the title shows the
// connection-lost pop-up and starts again from the logo 5 s later.
#include <gtest/gtest.h>

#include <sstream>

#include "app/flow_runner.h"
#include "engine/ui/text.h"
#include "online/network.h"
#include "online/sign_in.h"
#include "player/chara_mgr.h"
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

std::string play(TestEngine& e, const std::string& script, int frames = -1) {
  app::FlowOptions options;
  options.input = InputScript::parse(script);
  options.max_frames = frames;
  std::ostringstream out;
  app::FlowResult result = app::run_flow(*e, options, out);
  EXPECT_TRUE(result.error.empty()) << result.error;
  return out.str();
}

bool shown(TestEngine& e, std::string_view path) { return e->find(path) != nullptr; }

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
  int frames = 0;
  while (!shown(e, "Canvas/LostPopup") && frames < 600) {
    e.run(1);
    ++frames;
  }
  ASSERT_TRUE(shown(e, "Canvas/LostPopup"));
  e.run_seconds(4.9);
  EXPECT_EQ(e->scenes().active_scene()->name(), "Title");
  EXPECT_FALSE(shown(e, "Canvas/Touch")) << "the touch prompt never shows";
  e.run_seconds(0.2);
  EXPECT_EQ(e->scenes().active_scene()->name(), "Logo");
}

}  // namespace
}  // namespace cadence::testing
