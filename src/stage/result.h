// The clear panel's result screen (`ScoreCounter`: counts, percentage, rank, the way back) and the small display
// components of the result and song-selection screens.
#pragma once

#include <array>
#include <string>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cadence::stage {

class Songinfo;

// The clear panel's result screen: the scores from the stage state, the rate, the rank after a pause and the way
// back to the song selection.
class ScoreCounter : public Component {
 public:
  // Where the result picture comes from when the song names none.
  static constexpr const char* default_picture = "SongImage/Disk_0";

  Ref<Songinfo> songinfo;
  Ref<Text> EndScore, CoolCount, GoodCount, BadCount, MissCount, NowCombo, Rate, Songname, Author;
  int endscore = 0;
  float rate = 0;
  float Percentage = 0;
  std::string songimage;
  Resource<Template> prefab;
  Ref<GameObject> Shoot;
  Ref<GameObject> GotoSelect;
  Ref<GameObject> JudgeLocation;
  float delay = 5.5f;
  std::vector<Ref<GameObject>> Rank;  // S, A, B, C, D, E, F
  float MaxScore = 0;
  float MinScore = 0;
  // The rank chosen (0 = S ... 6 = F) once Dealy has picked it; -1 before, or when none fits.
  int chosen_rank = -1;

  static void reflect(Reflect<ScoreCounter>& r);
  void start() override;
  void update() override;
  Routine OpenMenu();
  Routine Dealy();
  void rateS() { show_rank(0); }
  void rateA() { show_rank(1); }
  void rateB() { show_rank(2); }
  void rateC() { show_rank(3); }
  void rateD() { show_rank(4); }
  void rateE() { show_rank(5); }
  void rateF() { show_rank(6); }

 private:
  void show_rank(int index);
};

// The stored score of one song, on the song selection.
class MyScore : public Component {
 public:
  Ref<Text> Score;
  int Songnumber = 0;
  static void reflect(Reflect<MyScore>& r);
  void start() override;
};

// A mark that pops in a second after it wakes.
class Cool : public Component {
 public:
  static void reflect(Reflect<Cool>& r) { r.name("Cool"); }
  void awake() override;
};

// Shows the song's title and author.
class Songname : public Component {
 public:
  Ref<Songinfo> songinfo;
  Ref<Text> songname, aurthor;
  static void reflect(Reflect<Songname>& r);
  void start() override;
};

// Spins the record while its pop-up is open.
class Disk : public Component {
 public:
  Ref<GameObject> diskpop;
  static void reflect(Reflect<Disk>& r) { r.name("Disk").field("diskpop", &Disk::diskpop); }
  void update() override;

 private:
  Ref<Animator> animator_;  // its own, found once
};

// Gives its interface rectangle a fixed size when it starts.
class RectSize : public Component {
 public:
  int Ws = 0, Ht = 0;
  Ref<RectTransform> rectTransform;
  static void reflect(Reflect<RectSize>& r);
  void start() override;
};

// Grows from a flat line whenever it is shown.
class UIScaleIUp : public Component {
 public:
  static void reflect(Reflect<UIScaleIUp>& r) { r.name("UIScaleIUp"); }
  void on_enable() override;
};

// An empty component that scenes name.
class ScoreMGR : public Component {
 public:
  static void reflect(Reflect<ScoreMGR>& r) { r.name("ScoreMGR"); }
};

}  // namespace cadence::stage
