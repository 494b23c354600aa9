// The tutorial stage from the game's own content, played by the perfect bot: its talk boxes open with the
// character's lines and close again, the pickups hand out the buttons, the indicators flash, and the portal sets
// the follow-up story and leaves.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "options/localizing_manager.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "stage/types.h"
#include "stage/bots.h"
#include "stage/state/judgement.h"
#include "talk/types.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::player;

namespace {

struct Seen {
  std::vector<std::string> lines;  // each new text the player's box showed, in order
  std::vector<std::string> guide;  // the same for the guide's box
  std::set<std::string> faces;     // the pictures the player's portrait showed while a line was up
  bool attack_sign = false;
  int left_at_frame = -1;          // when another scene took over
  int story = 0;                   // the follow-up story when the portal was touched
  int cool = 0, miss = 0;          // the stage state's counters before the scene was left
};

Seen play_tutorial(int character) {
  cadence::testing::TestEngine e;
  e->create_object("CharaMgr").add_component<CharaMgr>();
  UserDataManager::Instance().User().CurrentCharacter = static_cast<Character>(character);
  EXPECT_TRUE(e->scenes().load("Tutorial"));
  e.run(2);
  Seen seen;
  auto bot = stage::make_bot("perfect", 1);
  std::vector<Key> keys;
  GameObject* canvas = e->find("Canvas");
  if (!canvas) {
    ADD_FAILURE() << "the tutorial has no canvas";
    return seen;
  }
  Ref<Text> line = canvas->find_child("TalkBox/Line")->get_component<Text>();
  Ref<Text> guide = canvas->find_child("GuideBox/Line")->get_component<Text>();
  Ref<GameObject> sign = canvas->find_child("AttackSign");
  Ref<Image> face = canvas->find_child("TalkBox/Portrait")->get_component<Image>();
  for (int frame = 0; frame < 60 * 50; ++frame) {
    bot->plan(*e, keys);
    for (Key k : keys) {
      e->input().press(k);
      e->input().release(k);
    }
    e.run(1);
    if (!line) {  // the scene is gone (the next one's stage state has taken over)
      seen.left_at_frame = frame;
      break;
    }
    if (stage::Judgement* j = stage::Judgement::instance.get()) {
      seen.cool = j->coolcount;
      seen.miss = j->misscount;
    }
    if (!line->text.empty() && (seen.lines.empty() || seen.lines.back() != line->text)) seen.lines.push_back(line->text);
    if (!guide->text.empty() && (seen.guide.empty() || seen.guide.back() != guide->text))
      seen.guide.push_back(guide->text);
    if (line->text.empty() && !seen.lines.empty() && seen.lines.back() != "") seen.lines.push_back("");
    seen.attack_sign = seen.attack_sign || sign->active_self();
    if (!line->text.empty() && face->sprite) seen.faces.insert(face->sprite.path());
    if (e.log().contains("아군 건드림") && seen.story == 0) seen.story = CharaMgr::instance->ChooseStory;
  }
  Scene* now = e->scenes().active_scene();
  EXPECT_TRUE(now && now->name() == "Hub") << "the portal leads to the hub";
  EXPECT_TRUE(e.log().contains("Get Green"));
  EXPECT_TRUE(e.log().contains("Get Red"));
  EXPECT_TRUE(e.log().contains("Get Blue"));
  EXPECT_EQ(e.log().count(LogLevel::Error), 0) << ::testing::PrintToString(e.log().texts());
  return seen;
}

TEST(TutorialStage, TheBotPlaysThroughTheLessonsToThePortal) {
  for (const auto& [character, base, story] : {std::tuple{0, 100, 101}, {2, 300, 103}}) {
    SCOPED_TRACE(character);
    Seen seen = play_tutorial(character);
    cadence::testing::TestEngine table;
    auto text = [](int n) { return options::LocalizingManager::Instance().GetValue(std::to_string(n)); };
    std::vector<std::string> expected;
    for (int n = 1; n <= 5; ++n) {
      ASSERT_FALSE(text(base + n).empty()) << base + n;
      expected.push_back(text(base + n));
      expected.push_back("");  // each line is closed and cleared before the next
    }
    EXPECT_EQ(seen.lines, expected);
    EXPECT_EQ(seen.guide, std::vector<std::string>{text(900)});
    // The one speaking is the character the player runs with, in each expression the lessons ask for.
    const std::string own = "Portraits/Chara_" + std::to_string(character + 1) + "/";
    EXPECT_EQ(seen.faces, (std::set<std::string>{own + "Calm", own + "Happy", own + "Surprised"}));
    EXPECT_TRUE(seen.attack_sign);
    EXPECT_EQ(seen.story, story);
    EXPECT_GT(seen.left_at_frame, 0);
    EXPECT_EQ(seen.cool, 10);  // every enemy and trap of the lessons
    EXPECT_EQ(seen.miss, -1);  // nothing hurt the character
  }
}

}  // namespace
