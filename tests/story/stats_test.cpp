// The stats store: its operations, messages and comparisons, the items and their menu entries, and the nodes
// and components that change or show stats.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "story_fixture.h"

namespace cadence::story {
namespace {

using Stats = testing::StoryFixture;

// Checks the static stats store at three levels: called directly, through nodes run in a
// conversation, and through components that tie stats to the interface. The store is shared by the
// whole process, so tests rely on the base fixture resetting it before and after each one. Items
// are held twice, as a name in the store and as an entry object in the menu grid, and the item
// tests watch the two stay in step. Misuse is reported through the log, which is why many tests
// read messages as well as values.
TEST_F(Stats, MisusesAndMissingStatsGiveTheirDefaultsAndMessages) {
  struct Case {
    std::function<std::string()> call;
    std::string result;
    std::string message;
    LogLevel level;
  };
  // The rows run in order on one store and some lean on earlier ones: the first toggle of "lamp"
  // creates it as false, and only the second flips it to true. Adding 2.5 to the missing "xp"
  // counts from 0 and creates it. A call without a name gives -999, which differs from the 0 given
  // for a stat that does not exist.
  std::vector<Case> cases = {
      {[] { return number_text(StatsManager::Get_Numbered_Stat("")); }, "-999", "Get_Numbered_Stat passed empty string", LogLevel::Error},
      {[] { return number_text(StatsManager::Get_Numbered_Stat("hp")); }, "0", "hp does not exist in numbered_stats. Returning 0", LogLevel::Info},
      {[] { return number_text(StatsManager::Add_To_Numbered_Stat("", 1)); }, "-999", "Add_To_Numbered_Stat passed empty string, stat not set", LogLevel::Error},
      {[] { return number_text(StatsManager::Add_To_Numbered_Stat("xp", 2.5f)); }, "2.5",
       "xp did not exist. Please use Set_Numbered_Stat to create numbered stats. xp set to 2.5", LogLevel::Error},
      {[] { return std::string(bool_text(StatsManager::Toggle_Boolean_Stat("lamp"))); }, "False",
       "lamp did not exist. Please use Set_Boolean_Stat to create boolean stats. lamp set to false", LogLevel::Error},
      {[] { return std::string(bool_text(StatsManager::Toggle_Boolean_Stat("lamp"))); }, "True", "lamp toggled to True", LogLevel::Info},
      {[] { return StatsManager::Get_String_Stat("who"); }, "", "who does not exist in string_stats. Returning empty", LogLevel::Info},
      {[] { StatsManager::Set_String_Stat("", "x"); return std::string(); }, "", "Set_String_Stat passed empty string, stat not set", LogLevel::Error},
      {[] { StatsManager::Set_Numbered_Stat("gold", 12); return number_text(StatsManager::Add_To_Numbered_Stat("gold", 3)); }, "15",
       "Added 3 to gold. Is now: 15", LogLevel::Info},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.message);
    // Cleared for each row, so that a message must come from its own call and not from an earlier
    // row.
    engine.log().clear();
    EXPECT_EQ(k.call(), k.result);
    EXPECT_TRUE(engine.log().contains(k.message, k.level));
  }
  // The refused add above must not have left a nameless stat behind.
  EXPECT_FALSE(StatsManager::Numbered_Stat_Exists(""));
}

TEST_F(Stats, ComparisonsAreStrictAndMissingStatsCompareAsDefaults) {
  StatsManager::Set_Numbered_Stat("five", 5);
  StatsManager::Set_String_Stat("name", "Ari");
  // 5 against 5 fails in both directions, so equality counts as neither greater nor less.
  EXPECT_FALSE(StatsManager::Compare_Float_Stat("five", Float_Stat_Comparator::Greater_than, 5));
  EXPECT_FALSE(StatsManager::Compare_Float_Stat("five", Float_Stat_Comparator::Less_than, 5));
  EXPECT_TRUE(StatsManager::Compare_Float_Stat("five", Float_Stat_Comparator::Greater_than, 4.9f));
  // A missing number compares as 0, and 0 is less than 0.5.
  EXPECT_TRUE(StatsManager::Compare_Float_Stat("none", Float_Stat_Comparator::Less_than, 0.5f));
  EXPECT_TRUE(engine.log().contains("none Numbered Stat does not exist. Returning default value for stat: 0"));
  EXPECT_TRUE(StatsManager::Compare_String_Stat_To("nobody", "", true));
  // The last argument asks for matching case: "Ari" and "ari" differ with true and are equal with
  // false.
  EXPECT_FALSE(StatsManager::Compare_String_Stat_To("name", "ari", true));
  EXPECT_TRUE(StatsManager::Compare_String_Stat_To("name", "ari", false));
  EXPECT_TRUE(StatsManager::Compare_Bool_Stat_To("unset", false));
  EXPECT_FALSE(StatsManager::Compare_Bool_Stat_To("unset", true));
}

TEST_F(Stats, PrintingListsEachKindInTheOrderStatsWereCreated) {
  StatsManager::Set_Numbered_Stat("b", 2);
  // "b" is created before "a", so a listing sorted by name would fail.
  StatsManager::Set_Numbered_Stat("a", 1.5f);
  StatsManager::Set_Boolean_Stat("t", true);
  StatsManager::Set_String_Stat("s", "v");
  StatsManager::items = {"Key"};
  // The whole log is compared below, so whatever the setters wrote has to go first.
  engine.log().clear();
  StatsManager::Print_All_Stats();
  EXPECT_EQ(engine.log().texts(), (std::vector<std::string>{"Printing all stats in StatsManager", "Numbered Stats:", "b 2",
                                                            "a 1.5", "Boolean Stats:", "t True", "String Stats:", "s v",
                                                            "Items:", "Key"}));
}

// Items come from the game's own templates ("Items/Key").
class Items : public testing::StoryFixture {
 protected:
  std::vector<Item*> entries() { return engine->find_objects_of_type<Item>(true); }
  // Counts the entries active in the hierarchy, so one that is switched off, by itself or through
  // a parent, is left out.
  size_t live_entries() {
    size_t n = 0;
    for (Item* i : entries()) n += i->game_object().active_in_hierarchy();
    return n;
  }
};

TEST_F(Items, AddingKeepsOneEntryAndRespawnsALostOne) {
  StatsManager::Add_Item("Key");
  StatsManager::Add_Item("Key");
  EXPECT_EQ(StatsManager::items, (std::vector<std::string>{"Key"}));
  ASSERT_EQ(live_entries(), 1u);
  EXPECT_TRUE(engine.log().contains("Item Key already present. Will not add duplicate."));
  Item* entry = entries().front();
  EXPECT_EQ(entry->game_object().parent(), grid);
  // Only the menu entry goes; the name stays in the store. The next Add_Item must notice the gap
  // and make a new entry without listing the name twice.
  engine->destroy_immediate(entry->game_object());
  StatsManager::Add_Item("Key");
  EXPECT_EQ(live_entries(), 1u);
  EXPECT_EQ(StatsManager::items.size(), 1u);
  // Removing takes the entry and the name; a name without an entry still goes.
  StatsManager::Remove_Item("Key");
  EXPECT_EQ(live_entries(), 0u);
  // Written straight into the list, which gives a held name that never had an entry.
  StatsManager::items = {"Ghost"};
  StatsManager::Remove_Item("Ghost");
  EXPECT_TRUE(StatsManager::items.empty());
  // An item with no template is held all the same and said to be missing.
  StatsManager::Add_Item("Nothing");
  EXPECT_TRUE(StatsManager::Has_Item("Nothing"));
  bool said = false;
  // Matched by its beginning only, so the rest of the message may change freely.
  for (auto& e : engine.log().entries()) said |= e.level == LogLevel::Error && e.text.starts_with("Item Nothing has no template Items/Nothing");
  EXPECT_TRUE(said);
}

TEST_F(Items, ClearingTheStatsTakesTheEntriesOffTheMenu) {
  StatsManager::Add_Item("Key");
  StatsManager::Set_Numbered_Stat("gold", 1);
  ASSERT_EQ(live_entries(), 1u);
  StatsManager::Clear_All_Stats();
  EXPECT_EQ(live_entries(), 0u);
  EXPECT_FALSE(StatsManager::Numbered_Stat_Exists("gold"));
  EXPECT_TRUE(engine.log().contains("Stats cleared"));
  // Loading the held items (a story scene starting) brings their entries back.
  StatsManager::items = {"Key"};
  StatsManager::Load_All_Items();
  EXPECT_EQ(live_entries(), 1u);
  EXPECT_TRUE(engine.log().contains("Loading item Key"));
}

// The big picture waits hidden (with no sprite it would draw as a blank box) until an entry is clicked.
TEST_F(Items, ClickingAnEntryShowsItsDescriptionAndItsBigPicture) {
  GameObject& d = cadence::testing::make_box(*grid, "Description", {0, 0, 100, 20});
  ui->item_description = &d.add_component<Text>();
  GameObject& big = cadence::testing::make_box(*grid, "LargeImage", {0, 30, 100, 100});
  ui->large_item_image = &big.add_component<Image>();
  ui->large_item_image->set_enabled(false);
  StatsManager::Add_Item("Key");
  frames(1);
  entries().front()->ClickItem();
  EXPECT_EQ(ui->item_description->text, entries().front()->Description);
  // Without this, a template with no description would pass, as the text box starts out blank as
  // well. The check on Large_Image below guards the picture in the same way.
  EXPECT_FALSE(ui->item_description->text.empty());
  ASSERT_TRUE(entries().front()->Large_Image);
  EXPECT_EQ(ui->large_item_image->sprite, entries().front()->Large_Image);
  EXPECT_TRUE(ui->large_item_image->enabled());
}

TEST_F(Stats, TheRandomNodeRollsWithinItsTruncatedBoundsAndAddsAStat) {
  auto& c = conversation("C");
  auto& roll = node<GenerateRandomNumberNode>(c, "Roll");
  roll.Stat_To_Save_To = "r";
  roll.print_result_to_console = false;
  frames(1);
  // Whole numbers cut both bounds toward zero: 1.9 and 3.7 become 1 and 3, so the rolls are 1, 2
  // or 3, and 1 may come up although it is below the minimum as typed. Fractional rolls keep their
  // bounds.
  for (auto [lo, hi, whole] : std::initializer_list<std::tuple<float, float, bool>>{{1, 20, true}, {1.9f, 3.7f, true}, {0.5f, 0.75f, false}}) {
    SCOPED_TRACE(lo);
    roll.minimum_random_number = lo;
    roll.maximum_random_number = hi;
    roll.use_whole_numbers = whole;
    std::set<float> seen;
    // Enough rolls to meet every whole value. With 20 equally likely ones, the chance of missing a
    // given one is 0.95 to the power 400, about one in a billion.
    for (int i = 0; i < 400; ++i) {
      roll.Run_Node();
      seen.insert(StatsManager::Get_Numbered_Stat("r"));
    }
    if (whole) {
      float top = std::trunc(hi), bottom = std::trunc(lo);
      EXPECT_EQ(*seen.begin(), bottom);
      EXPECT_EQ(*seen.rbegin(), top);  // the upper bound is inclusive
      EXPECT_EQ(seen.size(), static_cast<size_t>(top - bottom + 1));
    } else {
      EXPECT_GE(*seen.begin(), lo);
      EXPECT_LE(*seen.rbegin(), hi);
      // Many distinct values show that fractional rolls are not rounded to a few steps.
      EXPECT_GT(seen.size(), 100u);
    }
  }
  StatsManager::Set_Numbered_Stat("bonus", 100);
  roll.Stat_To_Add_To_Random_Number = "bonus";
  // Equal bounds make the roll certain: 3, plus the 100 of "bonus", gives 103.
  roll.minimum_random_number = roll.maximum_random_number = 3;
  roll.use_whole_numbers = true;
  roll.print_result_to_console = true;
  roll.Run_Node();
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("r"), 103);
  EXPECT_TRUE(engine.log().contains("Rolled 3, added to value from Stat 100 gives total: 103 saved in r"));
  roll.Stat_To_Save_To.clear();
  roll.Run_Node();
  EXPECT_TRUE(engine.log().contains(
      "Stat_To_Save_To is empty. Please specify the name of a Stat to save to for this GenerateRandomNumberNode",
      LogLevel::Error));
}

TEST_F(Stats, AlterAndItemNodesApplyByKindAndFinishAtOnce) {
  auto& c = conversation("C");
  // One name serves for both the node's object and its stat, so the two nodes called "b" below
  // work on the same stat: set to true, then toggled to false.
  auto alter = [&](Stat_Type t, const char* name) -> AlterStatNode& {
    auto& n = node<AlterStatNode>(c, name);
    n.stat_type = t;
    n.stat_name = name;
    return n;
  };
  alter(Stat_Type::Set_Number, "n").set_number_to = 4;
  alter(Stat_Type::Modify_Number, "n2").modify_number_amount = 2;
  alter(Stat_Type::Set_Boolean, "b").set_bool_to = true;
  alter(Stat_Type::Toggle_Boolean, "b");
  alter(Stat_Type::Set_String, "s").set_string_to = "x";
  // Left without an Item_Name on purpose. It must log its error and still finish, or the "Key"
  // node behind it would never run.
  node<ItemNode>(c, "NoName");
  auto& item = node<ItemNode>(c, "Key");
  item.Item_Name = "Key";
  auto& end = line(c, "End", "", "end");
  frames(1);
  c.Start_Conversation();
  // No frame has run since the start, so the nodes before this line all finished within that one
  // call.
  EXPECT_TRUE(end.running());
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("n"), 4);
  // The stat did not exist, so the change of 2 was applied to 0.
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("n2"), 2);
  EXPECT_FALSE(StatsManager::Get_Boolean_Stat("b"));
  EXPECT_EQ(StatsManager::Get_String_Stat("s"), "x");
  EXPECT_TRUE(StatsManager::Has_Item("Key"));
  EXPECT_TRUE(engine.log().contains("Item_Name not set for ItemNode", LogLevel::Error));
}

TEST_F(Stats, SetTextToStatShowsTheStatEachFrame) {
  GameObject& o = cadence::testing::make_box(*entire, "Gold", {0, 0, 100, 20});
  Text& t = o.add_component<Text>();
  auto& show = o.add_component<SetTextToStat>();
  show.name_of_stat_to_retrieve = "gold";
  show.message_before_stat = "Gold: ";
  show.message_after_stat = "g";
  show.display_nothing_if_stat_not_present = true;
  // Old text shows that a missing stat blanks the box and does not merely leave it alone.
  t.text = "old";
  frames(1);
  EXPECT_EQ(t.text, "");
  StatsManager::Set_Numbered_Stat("gold", 2.5f);
  frames(1);
  EXPECT_EQ(t.text, "Gold: 2.5g");
  // "gold" exists only as a number. The kinds are kept apart, so as a boolean it is missing and,
  // with the flag off, shows the default False between the two messages.
  show.type_of_stat_to_retrieve = Type_of_Stat::Boolean_Stat;
  show.display_nothing_if_stat_not_present = false;
  frames(1);
  EXPECT_EQ(t.text, "Gold: Falseg");
}

TEST_F(Stats, TheInputFieldStoresNumbersAndRefusesWhatIsNotOne) {
  GameObject& f = cadence::testing::make_box(*entire, "Field", {0, 0, 100, 20});
  auto& field = f.add_component<InputField>();
  auto& to_stat = f.add_component<InputfieldToStat>();
  to_stat.stat_type = Stat::Numbered_Stat;
  field.set_text("12.5");
  to_stat.InputfieldInputToStats("age");
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("age"), 12.5f);
  // Refused as a whole: the stat keeps 12.5 and is not reset to 0.
  field.set_text("twelve");
  to_stat.InputfieldInputToStats("age");
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("age"), 12.5f);
  EXPECT_TRUE(engine.log().contains("InputfieldToStat: 'twelve' is not a number; age is left as it was", LogLevel::Error));
  // Unlike the refused number, this is turned down for its kind, whatever the field holds.
  to_stat.stat_type = Stat::Boolean_Stat;
  to_stat.InputfieldInputToStats("flag");
  EXPECT_TRUE(engine.log().contains("Boolean stats are not supported in InputfieldToStat", LogLevel::Error));
}

}  // namespace
}  // namespace cadence::story
