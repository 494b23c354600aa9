// The story selection: entry buttons that set the story to play next (`StorySelect`), the requirement of an
// entry on the characters the player owns (`Required`), and the chosen story's caption on the story screen
// (`DialogMusicInfo`).
#pragma once

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace cadence::talk {

class StorySelect : public Component {
 public:
  static void reflect(Reflect<StorySelect>& r);
  void StartStory(int Storynumber);
};

// An entry usable only when the player owns every character it requires (`MaxChara` of the `REQ_Chara` flags).
// Ownership is read when the screen starts, from the shop's ownership flags.
class Required : public Component {
 public:
  static void reflect(Reflect<Required>& r);

  Ref<Button> button;
  int MaxChara = 0;
  std::array<bool, 9> REQ_Chara{};
  // Shown while the entry is shut (which characters it needs): an unusable button alone looks like any other.
  Ref<GameObject> Locked;

  int Maximum() const { return maximum_; }
  void start() override;
  // Counts the owned required characters afresh (a second call does not count them twice), then Result.
  void RequiredStart();
  void Result();

 private:
  int maximum_ = 0;
};

class DialogMusicInfo : public Component {
 public:
  static void reflect(Reflect<DialogMusicInfo>& r);

  Ref<Text> DialogText;
  std::string episode1, episode2, episode3, episode4, episode5, episode101, episode102, episode103, chara1op,
      chara2op, chara3op;

  void start() override;
  // The caption of a story number; null for one without.
  const std::string* caption(int story) const;
};

}  // namespace cadence::talk
