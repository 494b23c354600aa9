// The character screens: the first character choice that ends the tutorial (charaselectplus), the character
// buttons of a group (SelectChar), the display of the current character (CharaLast) and the switch that skips the
// first choice once it has been made (Skip).
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/reflect.h"
#include "engine/ui/ui.h"

namespace cadence::shop {

// The first-choice panel: three character buttons and a confirm that grants the chosen one, marks the tutorial
// done and saves. The confirm stays disabled, and refuses, until one of the first three characters is chosen, so
// the scene move bound after it on the same button cannot happen without a choice either.
class charaselectplus : public Component {
 public:
  static void reflect(Reflect<charaselectplus>& r);
  Ref<Button> confirm;                // scene data: the confirm button, usable only once a choice is made
  std::vector<Ref<GameObject>> marks;  // scene data: one mark per character, shown on the chosen one

  void start() override;
  void update() override;
  void GetKunoichi();
  void GetJageck();
  void Getxiepai();
  void Click();
  // Whether the record's current character is one of the three the panel offers.
  static bool choice_made();

 private:
  void choose(int story, int character, const char* line);
  void show_choice();
};

// One character button of a group: choosing it makes its character the current one (not saved) and deselects the
// others of the group.
class SelectChar : public Component {
 public:
  static void reflect(Reflect<SelectChar>& r);
  int character = 0;  // a Character value
  Ref<Image> sr;
  std::vector<Ref<SelectChar>> chars;
  Ref<Button> btn;

  void start() override;
  void CharaClick();
  void OnSelect();
  void OnDeSelect() {}
};

// Shows the child for the record's current character (children in character order) and hides the others.
class CharaLast : public Component {
 public:
  static void reflect(Reflect<CharaLast>& r);
  int character = -1;
  int lastcharan = 0;
  int notchara = 0;
  void update() override;
};

// In the character selection: goes on to the mode selection once the first choice is done, else opens the
// first-choice panel.
class Skip : public Component {
 public:
  static void reflect(Reflect<Skip>& r);
  Ref<GameObject> CharaSelect;
  void start() override;
};

}  // namespace cadence::shop
