/*
 * Checks which stories a player may open, how pressing an entry chooses one, and which caption
 * goes with the choice. The first four tests put single components on objects in a ShopFixture;
 * the last loads the real StorySelect scene and clicks through to Story. Two pieces of state link
 * the steps: the ownership flags in the player's record and the ChooseStory number on the manager.
 * Both are set before the frame that starts the components, because entries read ownership at that
 * point and not on later frames.
 */
#include "talk/story_select.h"

#include <gtest/gtest.h>

#include "options/localizing_manager.h"
#include "options/text_localize.h"
#include "shop/shop_fixture.h"

namespace cadence::talk::testing {
namespace {

using shop::character_flag;
using shop::testing::ShopFixture;

// ChooseStory would be 4 after one press or two, so the log count is what proves the second press
// was not dropped.
TEST(StorySelection, AnEntrySetsItsStoryEachTimeItIsPressed) {
  ShopFixture f;
  auto& select = f.object("Stories").add_component<StorySelect>();
  select.StartStory(4);
  select.StartStory(4);
  EXPECT_EQ(f.mgr().ChooseStory, 4);
  EXPECT_EQ(f.e.log().count("Click!!!"), 2);
}

TEST(StorySelection, AnEntryOpensOnlyWhenEveryRequiredCharacterIsOwned) {
  struct Case {
    std::vector<int> required, owned;
    int max_chara;
    bool usable;
  };
  // An entry opens when the owned characters among its required ones reach MaxChara. With 2 and 5
  // required and a maximum of 2, owning only 2 counts 1 and stays shut, while owning all nine
  // still opens it. Requiring and owning 7 and 8 with a maximum of 3 counts 2, so it stays shut.
  for (const Case& c : {Case{{}, {}, 0, true}, Case{{2, 5}, {2}, 2, false}, Case{{2, 5}, {2, 5}, 2, true},
                        Case{{2, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, true}, Case{{9}, {9}, 1, true},
                        Case{{7, 8}, {7, 8}, 3, false}}) {
    // A new fixture for each case keeps ownership flags from carrying over.
    ShopFixture f;
    for (int n : c.owned) *character_flag(f.record(), n) = true;
    GameObject& entry = f.object("Entry");
    auto& b = entry.add_component<Button>();
    auto& req = entry.add_component<Required>();
    req.MaxChara = c.max_chara;
    for (int n : c.required) req.REQ_Chara[n - 1] = true;
    f.e.run(1);
    EXPECT_EQ(b.interactable, c.usable) << c.required.size() << " required, max " << c.max_chara;
    // In the second case a running count would go from 1 to 2 here and wrongly open the entry.
    req.RequiredStart();  // counted afresh, not on top
    EXPECT_EQ(b.interactable, c.usable);
  }
}

TEST(StorySelection, OwnershipGainedLaterWaitsForTheScreenToStartAgain) {
  ShopFixture f;
  f.record().Chara02 = true;
  GameObject& entry = f.object("Entry");
  auto& b = entry.add_component<Button>();
  auto& req = entry.add_component<Required>();
  req.MaxChara = 2;
  // REQ_Chara is indexed from zero, so slots 1 and 4 stand for characters 2 and 5.
  req.REQ_Chara[1] = req.REQ_Chara[4] = true;
  f.e.run(1);
  ASSERT_FALSE(b.interactable);
  f.record().Chara05 = true;
  f.e.run(3);
  EXPECT_FALSE(b.interactable);
  req.RequiredStart();
  EXPECT_TRUE(b.interactable);
}

TEST(StorySelection, TheCaptionFollowsTheChosenStory) {
  struct Case {
    int story;
    const char* caption;
  };
  // The last three numbers match no caption, so the text already in place must survive.
  for (Case c : {Case{1, "e1"}, Case{5, "e5"}, Case{101, "f1"}, Case{103, "f3"}, Case{202, "o2"},
                 Case{7, "as the scene set it"}, Case{0, "as the scene set it"}, Case{204, "as the scene set it"}}) {
    ShopFixture f;
    f.mgr().ChooseStory = c.story;
    GameObject& o = f.object("Info");
    auto& text = f.object("Caption").add_component<Text>();
    text.text = "as the scene set it";
    // Kept inactive until the component has its text target and captions, so it starts with them
    // filled in.
    o.set_active(false);
    auto& info = o.add_component<DialogMusicInfo>();
    info.DialogText = text;
    info.episode1 = "e1", info.episode5 = "e5", info.episode101 = "f1", info.episode103 = "f3", info.chara2op = "o2";
    o.set_active(true);
    f.e.run(1);
    EXPECT_EQ(text.text, c.caption) << c.story;
  }
}

// The game's story selection: its entries open by the characters the player owns and show their captions from the
// game's text table; a click on one sets the story to play and goes on to the story scene through the loading
// scene.
TEST(StorySelection, TheScreenOpensOnlyTheStoriesTheCharactersAllow) {
  ShopFixture f;
  f.record().Chara02 = true;
  ASSERT_TRUE(f.e->scenes().load("StorySelect"));
  f.e.run(2);
  struct Entry {
    int story;
    bool usable;
  };
  for (Entry c : {Entry{1, true}, Entry{201, false}, Entry{202, true}, Entry{203, false}}) {
    SCOPED_TRACE(c.story);
    GameObject* entry = f.e->find("Canvas/Entries/Story" + std::to_string(c.story));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get_component<Button>()->interactable, c.usable);
    GameObject* locked = entry->find_child("Locked");  // what a shut entry says it needs
    // Story 1 needs no character and so has no Locked child.
    ASSERT_EQ(locked != nullptr, c.story != 1);
    if (locked) {
      EXPECT_EQ(locked->active_self(), !c.usable);
    }
    const std::string caption = entry->find_child("Caption")->get_component<Text>()->text;
    EXPECT_FALSE(caption.empty());
    EXPECT_EQ(caption, options::LocalizingManager::Instance().GetValue(
                           entry->find_child("Caption")->get_component<options::TextLocalize>()->_ID));
  }
  EXPECT_EQ(f.e->find("Canvas/Entries/Story202/Caption")->get_component<Text>()->text, "Jun: Rain in Four-Four Time");
  // The captions' rows carry Korean; the other languages show English until they are translated.
  auto& table = options::LocalizingManager::Instance();
  table.choose_language(formats::SystemLanguage::Korean);
  options::LocalizingManager::relabel_open_screens();
  EXPECT_EQ(f.e->find("Canvas/Entries/Story202/Caption")->get_component<Text>()->text, "준: 4분의 4박자 빗소리");
  table.choose_language(formats::SystemLanguage::German);
  options::LocalizingManager::relabel_open_screens();
  EXPECT_EQ(f.e->find("Canvas/Entries/Story202/Caption")->get_component<Text>()->text, "Jun: Rain in Four-Four Time");
  // Drops the explicit choice so German does not stay selected.
  table.choose_language(std::nullopt);

  f.mgr().ChooseStory = 0;
  f.e->input().click_object("Canvas/Entries/Story203");
  f.e.run(2);
  EXPECT_EQ(f.mgr().ChooseStory, 0) << "a story the characters do not allow stays shut";
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "StorySelect");

  f.e->input().click_object("Canvas/Entries/Story202");
  f.e.run(2);
  EXPECT_EQ(f.mgr().ChooseStory, 202);
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "03_CharaSelect");
  // Stops as soon as Story is active; if 600 frames are not enough, the next check fails.
  for (int frame = 0; frame < 600 && f.e->scenes().active_scene()->name() != "Story"; ++frame) f.e.run(1);
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "Story");
  // The choice must outlast both scene changes.
  EXPECT_EQ(player::CharaMgr::instance->ChooseStory, 202);
}

}  // namespace
}  // namespace cadence::talk::testing
