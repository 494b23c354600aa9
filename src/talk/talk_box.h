// In-stage talk boxes: markers in the scrolling level open and close the player's and a non-player character's
// speech boxes, set the portrait's expression, and pick the line from the game's text table. They meet only
// through the stage state, and every wait is in real time, so a paused run (time scale 0) talks the same.
//
// Order within one physics step: a marker writes its line number when it touches its sensor ("Charainfo" or
// "NPC"), and a box reads the number when it touches the marker. Both contacts often come from the same physics
// step, delivered in whatever order the pairs are found, so a box does not read at its contact: it reads once
// every contact of that step has been delivered (it waits for the end of the physics step). The number is
// therefore always written before it is read, whichever contact came first.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"

namespace cadence::stage {
class CharacterInfo;
}

namespace cadence::talk {

// The player's own talk box: opens on a "TalkCollider" marker with the character's line, closes on request.
class TalkBox : public Component {
 public:
  Ref<stage::CharacterInfo> chanumber;  // its `charanumber` offsets the line numbers of this character
  Ref<Text> exitText;
  Ref<GameObject> TextBox;  // the box; its animator has the states "dialogpop" and "dialogclose"
  std::string Talk;         // the line last shown

  static void reflect(Reflect<TalkBox>& r);
  void start() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;

  void StartBox();
  void CloseBox();
  void Disbox();

 private:
  Routine open_after_contacts();
};

// A marker that asks the player's box for a line and the portrait for an expression; it stays in the level.
class TalkCollider : public Component {
 public:
  int TalkNumber = 0;
  int EmoNumber = 0;
  static void reflect(Reflect<TalkCollider>& r);
  void on_trigger_enter(Collider& other) override;
};

// A marker that closes the player's box when the player reaches it, then removes itself.
class TalkClose : public Component {
 public:
  static void reflect(Reflect<TalkClose>& r);
  void on_trigger_enter(Collider& other) override;
  Routine Close();
};

// A non-player character's talk box: opens on an "NPCcollider" marker, forgets the line number a second later.
class NPCBox : public Component {
 public:
  int chanumber = 0;  // always 0: the non-player lines are not offset
  Ref<Text> exitText;
  Ref<GameObject> TextBox;
  std::string Talk;

  static void reflect(Reflect<NPCBox>& r);
  void start() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;

  Routine StartTalk();
  Routine Close();
  Routine Disable();

 private:
  RoutineId disabling_;
};

// A marker that asks the non-player box for a line; it removes itself on its first touch.
class NPCcollider : public Component {
 public:
  int TalkNumber = 0;
  int EmoNumber = 0;
  static void reflect(Reflect<NPCcollider>& r);
  void on_trigger_enter(Collider& other) override;
};

// A marker that closes the non-player box, then removes itself.
class NPCClose : public Component {
 public:
  static void reflect(Reflect<NPCClose>& r);
  void on_trigger_enter(Collider& other) override;
  Routine Close();
};

// The portrait beside a box: shows the expression the last marker asked for (1-based) on its own image.
// With `Cast` set (a folder holding each character's pictures as Chara_<N>/<name>), the player's box shows the
// character the player runs with: on start each expression is swapped for that character's picture of the same
// name, and the portrait opens on the first.
class Portraint : public Component {
 public:
  std::vector<Resource<Sprite>> Emotion;
  std::string Cast;
  static void reflect(Reflect<Portraint>& r);
  void start() override;
  void update() override;
  void EmotionPlay();
};

// The portrait's mouth: shows the shape the stage state's `mouse` names (0 to 8) on its own image.
class PortraitMouse : public Component {
 public:
  Resource<Sprite> Mu, Hi, No, Ae, Lak, Tuk, Huk, Chu, Chutwo;
  static void reflect(Reflect<PortraitMouse>& r);
  void update() override;
};

// One fixed line of the game's text table, shown when the scene starts.
class TextGenerator : public Component {
 public:
  Ref<Text> exittext;
  int talknumber = 0;
  std::string strings;
  static void reflect(Reflect<TextGenerator>& r);
  void start() override;
};

}  // namespace cadence::talk
