/*
 * Holds the story's stats and carried items in static stores and lets nodes and components work on
 * them. StatsManager keeps one store per value type, logs changes through the engine, and answers
 * a missing name with a default instead of failing. The item list is the record of what is held;
 * the entries on the item menu are objects built from it, matched by Item_Name, and can be absent
 * while no menu is loaded. Nodes change the stores and then finish so that the conversation goes
 * on, while the components show a stat, store typed text or react to a click on an item.
 */
#include "story/stats.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/ui/rich_text.h"
#include "story/scene_manager.h"
#include "story/ui_manager.h"

namespace cadence::story {

// The three stores are independent, so one name can stand for a number, a boolean and a string at
// once. A pointer from find points into the store's vector: adding a new name or clearing the
// store can leave it dangling, so use it at once.
OrderedStats<float> StatsManager::numbered_stats;
OrderedStats<bool> StatsManager::boolean_stats;
OrderedStats<std::string> StatsManager::string_stats;
std::vector<std::string> StatsManager::items;

namespace {
Log& log() { return engine().log(); }
}  // namespace

// fmt's default format writes the shortest digits that read back as the same float, so 0.1f gives
// "0.1" and not a long tail of digits.
std::string number_text(float value) { return fmt::format("{}", value); }

// --- numbered -------------------------------------------------------------------------------------------------

float StatsManager::Get_Numbered_Stat(const std::string& stat_name) {
  // An empty name answers -999 while an unknown one answers 0, so the two cases differ for the
  // caller; neither creates a stat.
  if (stat_name.empty()) {
    log().error("Get_Numbered_Stat passed empty string");
    return -999;
  }
  if (float* v = numbered_stats.find(stat_name)) return *v;
  log().info(stat_name + " does not exist in numbered_stats. Returning 0");
  return 0;
}

bool StatsManager::Numbered_Stat_Exists(const std::string& stat_name) {
  return numbered_stats.find(stat_name) != nullptr;
}

void StatsManager::Set_Numbered_Stat(const std::string& stat_name, float value) {
  if (stat_name.empty()) {
    log().error("Set_Numbered_Stat passed empty string, stat not set");
    return;
  }
  numbered_stats.set(stat_name, value);
  log().info(stat_name + " set to " + number_text(value));
}

// Returns the new value. A missing stat is created as if it had stood at 0: adding 5 stores and
// returns 5, though this is logged as an error.
float StatsManager::Add_To_Numbered_Stat(const std::string& stat_name, float number_to_add) {
  if (stat_name.empty()) {
    log().error("Add_To_Numbered_Stat passed empty string, stat not set");
    return -999;
  }
  // Changing the value through the pointer keeps the stat's place in the listing order.
  if (float* v = numbered_stats.find(stat_name)) {
    *v += number_to_add;
    log().info("Added " + number_text(number_to_add) + " to " + stat_name + ". Is now: " + number_text(*v));
    return *v;
  }
  numbered_stats.set(stat_name, number_to_add);
  log().error(stat_name + " did not exist. Please use Set_Numbered_Stat to create numbered stats. " + stat_name +
              " set to " + number_text(number_to_add));
  return number_to_add;
}

// Both comparisons are strict: a stat of 5 compared with 5 is false for Greater_than and for
// Less_than. A missing stat takes part as 0, so "less than 3" holds for it.
bool StatsManager::Compare_Float_Stat(const std::string& stat_name, Float_Stat_Comparator than, float value) {
  if (!Numbered_Stat_Exists(stat_name))
    log().info(stat_name + " Numbered Stat does not exist. Returning default value for stat: 0");
  float stat = Get_Numbered_Stat(stat_name);
  return than == Float_Stat_Comparator::Greater_than ? stat > value : stat < value;
}

// --- boolean --------------------------------------------------------------------------------------------------

bool StatsManager::Get_Boolean_Stat(const std::string& stat_name) {
  if (stat_name.empty()) {
    log().error("Get_Boolean_Stat passed empty string");
    return false;
  }
  bool* v = boolean_stats.find(stat_name);
  // A missing stat reads as false, without a log line; use Boolean_Stat_Exists to tell it from one
  // that was set to false.
  return v && *v;
}

bool StatsManager::Boolean_Stat_Exists(const std::string& stat_name) {
  return boolean_stats.find(stat_name) != nullptr;
}

void StatsManager::Set_Boolean_Stat(const std::string& stat_name, bool value) {
  if (stat_name.empty()) {
    log().error("Set_Boolean_Stat passed empty string, stat not set");
    return;
  }
  boolean_stats.set(stat_name, value);
  log().info(stat_name + " set to " + bool_text(value));
}

bool StatsManager::Toggle_Boolean_Stat(const std::string& stat_name) {
  if (stat_name.empty()) {
    log().error("Toggle_Boolean_Stat passed empty string, stat not set");
    return false;
  }
  if (bool* v = boolean_stats.find(stat_name)) {
    *v = !*v;
    log().info(stat_name + " toggled to " + bool_text(*v));
    return *v;
  }
  // A missing stat is created as false rather than flipped to true, so the first toggle gives
  // false and the second gives true.
  boolean_stats.set(stat_name, false);
  log().error(stat_name + " did not exist. Please use Set_Boolean_Stat to create boolean stats. " + stat_name +
              " set to false");
  return false;
}

// A missing stat counts as false, so comparing it with false succeeds. Its absence is logged just
// when verbose logging is on.
bool StatsManager::Compare_Bool_Stat_To(const std::string& stat_name, bool is_) {
  bool* v = boolean_stats.find(stat_name);
  if (!v && VNSceneManager::verbose_debug_logs) log().info("Comparing bool stat. " + stat_name + " does not exist");
  return (v && *v) == is_;
}

// --- string ---------------------------------------------------------------------------------------------------

std::string StatsManager::Get_String_Stat(const std::string& stat_name) {
  if (stat_name.empty()) {
    log().error("Get_String_Stat passed empty string");
    return {};
  }
  if (std::string* v = string_stats.find(stat_name)) return *v;
  log().info(stat_name + " does not exist in string_stats. Returning empty");
  return {};
}

bool StatsManager::String_Stat_Exists(const std::string& stat_name) {
  return string_stats.find(stat_name) != nullptr;
}

void StatsManager::Set_String_Stat(const std::string& stat_name, const std::string& value) {
  if (stat_name.empty()) {
    log().error("Set_String_Stat passed empty string, stat not set");
    return;
  }
  string_stats.set(stat_name, value);
  log().info(stat_name + " set to " + value);
}

bool StatsManager::Compare_String_Stat_To(const std::string& stat_name, const std::string& is_, bool equals) {
  std::string* v = string_stats.find(stat_name);
  if (!v) log().info("Comparing string stat. " + stat_name + " does not exist");
  // The inner comparison tests equality and the outer one applies the wanted sense: a stat "red"
  // against "blue" with equals false gives (false == false), which is true. A missing stat is
  // compared as empty text.
  return ((v ? *v : std::string()) == is_) == equals;
}

// --- items ----------------------------------------------------------------------------------------------------

namespace {
std::vector<Item*> item_entries() { return engine().find_objects_of_type<Item>(true); }

// Off the menu at once (the object itself goes at the end of the frame): an item added again in the same
// frame gets an entry of its own.
void take_off_menu(Item& entry) {
  // Lookups compare Item_Name, so clearing it stops this entry from matching the item's name while
  // the object waits to be destroyed.
  entry.Item_Name.clear();
  entry.game_object().set_active(false);
  engine().destroy(&entry.game_object());
}
}  // namespace

bool StatsManager::Has_Item(const std::string& item_name) {
  return std::find(items.begin(), items.end(), item_name) != items.end();
}

// Three cases: an item not yet held is listed and shown, a held one with an entry is left alone,
// and a held one without an entry gets its entry back. Adding through here keeps a name from being
// listed twice.
void StatsManager::Add_Item(const std::string& item_name) {
  if (!Has_Item(item_name)) {
    // Listed before the entry is built, so the item is held even if the menu or the template is
    // missing.
    items.push_back(item_name);
    Spawn_Physical_Item(item_name);
  } else if (Check_If_Physical_Item_Exists(item_name)) {
    log().info("Item " + item_name + " already present. Will not add duplicate.");
  } else {
    Spawn_Physical_Item(item_name);
  }
}

// Builds the menu entry for an item and does not touch the items list. An entry that already
// exists makes it return at once, so callers can repeat it freely; a failure is logged and leaves
// the item without an entry.
void StatsManager::Spawn_Physical_Item(const std::string& item_name) {
  if (Check_If_Physical_Item_Exists(item_name)) return;
  UIManager* ui = UIManager::ui_manager.get();
  GameObject* grid = ui ? ui->item_grid.get() : nullptr;
  if (!grid) {
    // Held all the same: the entry appears when a scene with an item menu loads the items.
    log().warning("Item " + item_name + " has no item menu to appear in (UIManager.item_grid is not set)");
    return;
  }
  std::string error;
  // The item's name is also its template's name: "Lamp" loads "Items/Lamp".
  auto t = engine().resources().load<Template>("Items/" + item_name, &error);
  if (!t) {
    log().error("Item " + item_name + " has no template Items/" + item_name + ": " + error);
    return;
  }
  GameObject* o = engine().instantiate(*t, grid);
  if (!o) return;
  // This names the object, not the Item component. Later lookups read the component's Item_Name,
  // so the template has to carry the same name there.
  o->name = item_name;
  // Set after the entry is placed under the grid, so its local scale ends at one whatever the
  // template held.
  o->transform().set_local_scale(Vec3::one());
}

bool StatsManager::Check_If_Physical_Item_Exists(const std::string& item_name) {
  // Entries being destroyed still turn up in the search and must not count, or an item removed and
  // added again in one frame would get no new entry.
  for (Item* i : item_entries())
    if (!i->game_object().destroying() && i->Item_Name == item_name) return true;
  return false;
}

// Takes one matching entry off the current menu, then drops the name from the list. The second
// step does not depend on the first, so removal works with no menu loaded, and removing an item
// that is not held changes nothing.
void StatsManager::Remove_Item(const std::string& item_name) {
  UIManager* ui = UIManager::ui_manager.get();
  if (GameObject* grid = ui ? ui->item_grid.get() : nullptr) {
    for (Item* i : grid->get_components_in_children<Item>(true)) {
      if (!i->game_object().destroying() && i->Item_Name == item_name) {
        take_off_menu(*i);
        break;
      }
    }
  }
  if (auto it = std::find(items.begin(), items.end(), item_name); it != items.end()) items.erase(it);
}

void StatsManager::Load_All_Items() {
  // Walks a copy, so the loop stays valid even if something set off by building an entry changes
  // items. Entries that are already there are skipped by Spawn_Physical_Item.
  for (const std::string& name : std::vector<std::string>(items)) {
    log().info("Loading item " + name);
    Spawn_Physical_Item(name);
  }
}

void StatsManager::Clear_All_Stats() {
  // The stores are emptied without needing an engine; the menu and the log do need one, hence the
  // checks further down.
  numbered_stats.entries.clear();
  boolean_stats.entries.clear();
  string_stats.entries.clear();
  items.clear();
  // The item menu shows what is held: entries left behind would offer items the story no longer knows of.
  if (Engine::exists())
    for (Item* i : item_entries())
      if (!i->game_object().destroying() && !i->Item_Name.empty()) take_off_menu(*i);
  if (Engine::exists()) log().info("Stats cleared");
}

void StatsManager::Print_All_Stats() {
  log().info("Printing all stats in StatsManager");
  log().info("Numbered Stats:");
  for (auto& [k, v] : numbered_stats.entries) log().info(k + " " + number_text(v));
  log().info("Boolean Stats:");
  for (auto& [k, v] : boolean_stats.entries) log().info(k + " " + bool_text(v));
  log().info("String Stats:");
  for (auto& [k, v] : string_stats.entries) log().info(k + " " + v);
  log().info("Items:");
  for (auto& i : items) log().info(i);
}

// --- components and nodes -------------------------------------------------------------------------------------

void Item::reflect(Reflect<Item>& r) {
  r.name("Item")
      .field("Item_Name", &Item::Item_Name)
      .field("Large_Image", &Item::Large_Image)
      .field("Description", &Item::Description)
      .operation("ClickItem", &Item::ClickItem);
}

// Hooks the entry to its button with two listeners, one for the description and one for the large
// picture. They are separate so that a missing description text does not keep the picture from
// changing.
void Item::start() {
  Button* b = game_object().get_component<Button>();
  if (!b) return;
  // The listeners hold a Ref and test it at the click, because the button may call them after this
  // item is gone. The UI manager is looked up at the click too, so the one then in place is used.
  Ref<Item> self = this;
  b->on_click.add_listener([self] {
    UIManager* ui = UIManager::ui_manager.get();
    if (self && ui && ui->item_description) ui->item_description->text = self->Description;
  });
  b->on_click.add_listener([self] {
    UIManager* ui = UIManager::ui_manager.get();
    if (!self || !ui || !ui->large_item_image) return;
    // The big picture stays hidden until an item is chosen: with no sprite it would draw as a blank box.
    ui->large_item_image->sprite = self->Large_Image;
    ui->large_item_image->set_enabled(static_cast<bool>(self->Large_Image));
  });
}

// Fires the button's listeners directly, including the two added in start, so it has no effect on
// the description or picture before start has run.
void Item::ClickItem() {
  if (Button* b = game_object().get_component<Button>()) b->on_click.invoke();
}

void AlterStatNode::reflect(Reflect<AlterStatNode>& r) {
  r.name("AlterStatNode")
      .base<Node>()
      .field("print_all_stats_to_console", &AlterStatNode::print_all_stats_to_console)
      .field("stat_type", &AlterStatNode::stat_type)
      .field("stat_name", &AlterStatNode::stat_name)
      .field("set_number_to", &AlterStatNode::set_number_to)
      .field("modify_number_amount", &AlterStatNode::modify_number_amount)
      .field("set_bool_to", &AlterStatNode::set_bool_to)
      .field("set_string_to", &AlterStatNode::set_string_to);
}

void AlterStatNode::Run_Node() {
  // Stepping back onto the node shows the story as it was; applying it again would modify or toggle twice.
  if (!entered_through_back) {
    // Each case reads its own value field, so the other fields of the node have no effect on the
    // chosen operation.
    switch (stat_type) {
      case Stat_Type::Set_Number: StatsManager::Set_Numbered_Stat(stat_name, set_number_to); break;
      case Stat_Type::Modify_Number: StatsManager::Add_To_Numbered_Stat(stat_name, modify_number_amount); break;
      case Stat_Type::Set_Boolean: StatsManager::Set_Boolean_Stat(stat_name, set_bool_to); break;
      case Stat_Type::Toggle_Boolean: StatsManager::Toggle_Boolean_Stat(stat_name); break;
      case Stat_Type::Set_String: StatsManager::Set_String_Stat(stat_name, set_string_to); break;
    }
    if (print_all_stats_to_console) StatsManager::Print_All_Stats();
  }
  // Reached on the way back as well; without it the conversation would stay on this node.
  Finish_Node();
}

void AlterStatNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void GenerateRandomNumberNode::reflect(Reflect<GenerateRandomNumberNode>& r) {
  r.name("GenerateRandomNumberNode")
      .base<Node>()
      .field("minimum_random_number", &GenerateRandomNumberNode::minimum_random_number)
      .field("maximum_random_number", &GenerateRandomNumberNode::maximum_random_number)
      .field("use_whole_numbers", &GenerateRandomNumberNode::use_whole_numbers)
      .field("Stat_To_Add_To_Random_Number", &GenerateRandomNumberNode::Stat_To_Add_To_Random_Number)
      .field("Stat_To_Save_To", &GenerateRandomNumberNode::Stat_To_Save_To)
      .field("print_result_to_console", &GenerateRandomNumberNode::print_result_to_console);
}

void GenerateRandomNumberNode::Run_Node() {
  // Without a target nothing is rolled, but the node still finishes, so the story is not held up.
  if (Stat_To_Save_To.empty()) {
    log().error(
        "Stat_To_Save_To is empty. Please specify the name of a Stat to save to for this GenerateRandomNumberNode",
        game_object());
  } else if (!entered_through_back) {  // stepping back keeps the earlier roll rather than rolling anew
    float roll;
    if (use_whole_numbers) {
      // Fractions are cut toward zero, so 1.9 becomes 1 and -1.9 becomes -1. Limits given the
      // wrong way round are then swapped.
      int lo = static_cast<int>(std::trunc(minimum_random_number));
      int hi = static_cast<int>(std::trunc(maximum_random_number));
      if (hi < lo) std::swap(lo, hi);
      // hi + 1 is passed so that hi itself can come up: limits 1 and 20 call range(1, 21).
      roll = static_cast<float>(engine().random().range(lo, hi + 1));
    } else {
      roll = engine().random().range(minimum_random_number, maximum_random_number);
    }
    // The extra stat is optional, and a name that was never set adds 0. A roll of 7 with a stat of
    // 3 saves 10.
    float added = Stat_To_Add_To_Random_Number.empty() ? 0 : StatsManager::Get_Numbered_Stat(Stat_To_Add_To_Random_Number);
    float total = roll + added;
    StatsManager::Set_Numbered_Stat(Stat_To_Save_To, total);
    if (print_result_to_console)
      log().info("Rolled " + number_text(roll) + ", added to value from Stat " + number_text(added) +
                     " gives total: " + number_text(total) + " saved in " + Stat_To_Save_To,
                 game_object());
  }
  Node::Finish_Node();
}

void ItemNode::reflect(Reflect<ItemNode>& r) {
  r.name("ItemNode").base<Node>().field("Action", &ItemNode::Action).field("Item_Name", &ItemNode::Item_Name);
}

void ItemNode::Run_Node() {
  // An empty name is logged and changes nothing, yet the node finishes. An Action other than
  // Add_Item is taken as a removal.
  if (Item_Name.empty())
    log().error("Item_Name not set for ItemNode", game_object());
  else if (Action == Item_Node_Action::Add_Item)
    StatsManager::Add_Item(Item_Name);
  else
    StatsManager::Remove_Item(Item_Name);
  Finish_Node();
}

void ItemNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void SetTextToStat::reflect(Reflect<SetTextToStat>& r) {
  r.name("SetTextToStat")
      .field("name_of_stat_to_retrieve", &SetTextToStat::name_of_stat_to_retrieve)
      .field("type_of_stat_to_retrieve", &SetTextToStat::type_of_stat_to_retrieve)
      .field("message_before_stat", &SetTextToStat::message_before_stat)
      .field("message_after_stat", &SetTextToStat::message_after_stat)
      .field("display_nothing_if_stat_not_present", &SetTextToStat::display_nothing_if_stat_not_present);
}

// Found once and kept; without a Text on the same object, update does nothing.
void SetTextToStat::start() { text_element_ = game_object().get_component<Text>(); }

// Rebuilds the text on each update, so a changed stat shows up without anyone announcing it.
void SetTextToStat::update() {
  if (name_of_stat_to_retrieve.empty() || !text_element_) return;
  const std::string& name = name_of_stat_to_retrieve;
  bool exists = false;
  std::string value;
  switch (type_of_stat_to_retrieve) {
    case Type_of_Stat::Numbered_Stat:
      exists = StatsManager::Numbered_Stat_Exists(name);
      // The getter is skipped when its result would not be shown, which also spares a log line per
      // update for a missing stat. Otherwise a missing number shows as 0.
      if (exists || !display_nothing_if_stat_not_present) value = number_text(StatsManager::Get_Numbered_Stat(name));
      break;
    case Type_of_Stat::String_Stat:
      exists = StatsManager::String_Stat_Exists(name);
      if (exists || !display_nothing_if_stat_not_present) value = StatsManager::Get_String_Stat(name);
      break;
    case Type_of_Stat::Boolean_Stat:
      exists = StatsManager::Boolean_Stat_Exists(name);
      if (exists || !display_nothing_if_stat_not_present) value = bool_text(StatsManager::Get_Boolean_Stat(name));
      break;
  }
  // Hiding a missing stat blanks the messages around it too: "You have 0 coins" becomes nothing,
  // not "You have  coins".
  text_element_->text =
      display_nothing_if_stat_not_present && !exists ? std::string() : message_before_stat + value + message_after_stat;
}

void InputfieldToStat::reflect(Reflect<InputfieldToStat>& r) {
  r.name("InputfieldToStat")
      .field("stat_type", &InputfieldToStat::stat_type)
      .operation("InputfieldInputToStats", &InputfieldToStat::InputfieldInputToStats);
}

// The caller names the stat to store into; this component decides the type. With no input field
// the typed text counts as empty, which is stored for a string and refused for a number.
void InputfieldToStat::InputfieldInputToStats(std::string stat_name) {
  InputField* field = game_object().get_component<InputField>();
  std::string typed = field ? field->text() : std::string();
  switch (stat_type) {
    case Stat::Boolean_Stat:
      log().error("Boolean stats are not supported in InputfieldToStat", game_object());
      break;
    case Stat::String_Stat:
      // The stat is quoted inside rich text later: what the player typed must show as typed, never as markup.
      StatsManager::Set_String_Stat(stat_name, rich_text::escape(typed));
      break;
    case Stat::Numbered_Stat: {
      float value = 0;
      const char* end = typed.data() + typed.size();
      auto [ptr, ec] = std::from_chars(typed.data(), end, value);
      // The whole text must be a number: "2.5" passes, "12abc" stops at the "a" before the end,
      // and " 12" fails on its leading space. A number too large for a float is refused as well.
      // The old stat stays in all these cases.
      if (ec != std::errc() || ptr != end || typed.empty()) {
        log().error("InputfieldToStat: '" + typed + "' is not a number; " + stat_name + " is left as it was",
                    game_object());
        break;
      }
      StatsManager::Set_Numbered_Stat(stat_name, value);
      break;
    }
  }
}

}  // namespace cadence::story
