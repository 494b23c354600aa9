// The chosen character's numbers for a run on "CharacterInfo" (life, action cooldown, auto-hit charges, judging
// bonus), and its reactions to the stage state: judgement pop-ups, death, the end screen and the finale photo; and
// the HUD's hearts showing its life.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/image.h"

namespace cadence::stage {

class MainSys;

// The chosen character's numbers for a run (life, cooldown, auto-hit charges, judging bonus) on "CharacterInfo";
// it pops up the verdicts, reports death, starts the end sequence and shows the finale photo.
class CharacterInfo : public Component {
 public:
  Ref<MainSys> mainSys;
  float ACool = 0.2f;
  Ref<GameObject> End;
  float Life = 5;
  float AutoHitting = 0;
  bool Dead = false;
  int charanumber = 0;
  Ref<GameObject> Cool, Good, Bad;
  Ref<GameObject> JudgeLocation;
  float bonusJudge = 0;
  Ref<GameObject> Picture;
  std::vector<Ref<GameObject>> Charas;
  Ref<GameObject> Chara;

  static void reflect(Reflect<CharacterInfo>& r);
  void awake() override;
  void start() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;

  void JudgementBonus();
  void EndScreen();
  Routine OpenPicture();

 private:
  void pop_up(const char* name, const char* log);
};

// The life left as a row of hearts on the HUD: slot i shows `full` while more than i life remains and `empty` once
// that life is lost; slots past the life the character started the run with stay hidden.
class LifeHearts : public Component {
 public:
  std::vector<Ref<Image>> hearts;
  Resource<Sprite> full, empty;

  static void reflect(Reflect<LifeHearts>& r);
  void update() override;

 private:
  Ref<CharacterInfo> info_;  // the run's character, made a frame after the scene starts
  int shown_ = 0;            // the slots in use
};

}  // namespace cadence::stage
