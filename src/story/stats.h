// The story's state: numbered, boolean and string stats and the held items (process-wide, surviving scenes),
// the nodes that change them, and the components that show or set them.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "story/conversation.h"

namespace cadence::story {

enum class Stat_Type { Set_Number = 0, Modify_Number = 1, Set_Boolean = 2, Toggle_Boolean = 3, Set_String = 4 };
enum class Item_Node_Action { Add_Item = 0, Remove_Item = 1 };
enum class Type_of_Stat { Numbered_Stat = 0, String_Stat = 1, Boolean_Stat = 2 };
enum class Stat { Boolean_Stat = 0, String_Stat = 1, Numbered_Stat = 2 };
enum class Float_Stat_Comparator { Greater_than = 0, Less_than = 1 };

// A map that lists its entries in the order they were first set.
template <class V>
struct OrderedStats {
  std::vector<std::pair<std::string, V>> entries;
  V* find(const std::string& name) {
    for (auto& e : entries)
      if (e.first == name) return &e.second;
    return nullptr;
  }
  void set(const std::string& name, V value) {
    if (V* v = find(name))
      *v = std::move(value);
    else
      entries.emplace_back(name, std::move(value));
  }
};

class StatsManager {
 public:
  static OrderedStats<float> numbered_stats;
  static OrderedStats<bool> boolean_stats;
  static OrderedStats<std::string> string_stats;
  static std::vector<std::string> items;

  static float Get_Numbered_Stat(const std::string& stat_name);
  static bool Numbered_Stat_Exists(const std::string& stat_name);
  static void Set_Numbered_Stat(const std::string& stat_name, float value);
  static float Add_To_Numbered_Stat(const std::string& stat_name, float number_to_add);
  static bool Compare_Float_Stat(const std::string& stat_name, Float_Stat_Comparator than, float value);

  static bool Get_Boolean_Stat(const std::string& stat_name);
  static bool Boolean_Stat_Exists(const std::string& stat_name);
  static void Set_Boolean_Stat(const std::string& stat_name, bool value);
  static bool Toggle_Boolean_Stat(const std::string& stat_name);
  static bool Compare_Bool_Stat_To(const std::string& stat_name, bool is_);

  static std::string Get_String_Stat(const std::string& stat_name);
  static bool String_Stat_Exists(const std::string& stat_name);
  static void Set_String_Stat(const std::string& stat_name, const std::string& value);
  static bool Compare_String_Stat_To(const std::string& stat_name, const std::string& is_, bool equals);

  static bool Has_Item(const std::string& item_name);
  static void Add_Item(const std::string& item_name);
  static void Spawn_Physical_Item(const std::string& item_name);
  static bool Check_If_Physical_Item_Exists(const std::string& item_name);
  static void Remove_Item(const std::string& item_name);
  static void Load_All_Items();

  // Empties the stats and the items, and takes the item entries off the item menu too.
  static void Clear_All_Stats();
  static void Print_All_Stats();
};

// Numbers in messages and texts: 12 as "12", 2.5 as "2.5".
std::string number_text(float value);
inline const char* bool_text(bool b) { return b ? "True" : "False"; }

// An entry of the item menu.
class Item : public Component {
 public:
  static void reflect(Reflect<Item>& r);
  std::string Item_Name;
  Resource<Sprite> Large_Image;
  std::string Description;
  void start() override;
  void ClickItem();
};

class AlterStatNode : public Node {
 public:
  static void reflect(Reflect<AlterStatNode>& r);
  bool print_all_stats_to_console = false;
  Stat_Type stat_type = Stat_Type::Set_Number;
  std::string stat_name;
  float set_number_to = 0;
  float modify_number_amount = 0;
  bool set_bool_to = false;
  std::string set_string_to;
  void Run_Node() override;
  void Finish_Node() override;
};

class GenerateRandomNumberNode : public Node {
 public:
  static void reflect(Reflect<GenerateRandomNumberNode>& r);
  float minimum_random_number = 1;
  float maximum_random_number = 20;
  bool use_whole_numbers = true;
  std::string Stat_To_Add_To_Random_Number;
  std::string Stat_To_Save_To;
  bool print_result_to_console = true;
  void Run_Node() override;
};

class ItemNode : public Node {
 public:
  static void reflect(Reflect<ItemNode>& r);
  Item_Node_Action Action = Item_Node_Action::Add_Item;
  std::string Item_Name;
  void Run_Node() override;
  void Finish_Node() override;
};

// Shows a stat, with a text before and after it, in the text element on its own object.
class SetTextToStat : public Component {
 public:
  static void reflect(Reflect<SetTextToStat>& r);
  std::string name_of_stat_to_retrieve;
  Type_of_Stat type_of_stat_to_retrieve = Type_of_Stat::Numbered_Stat;
  std::string message_before_stat;
  std::string message_after_stat;
  bool display_nothing_if_stat_not_present = false;
  void start() override;
  void update() override;

 private:
  Ref<Text> text_element_;
};

// Stores what the player typed into the input field on its own object as a stat.
class InputfieldToStat : public Component {
 public:
  static void reflect(Reflect<InputfieldToStat>& r);
  Stat stat_type = Stat::String_Stat;
  void InputfieldInputToStats(std::string stat_name);
};

// Empties the stats store when it starts.
class ResetStats : public Component {
 public:
  static void reflect(Reflect<ResetStats>& r) { r.name("ResetStats"); }
  void start() override { StatsManager::Clear_All_Stats(); }
};

}  // namespace cadence::story
