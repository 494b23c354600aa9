// The beat-timing test bed: notes spawned on every beat slide along a strip, and Space judges the oldest note
// inside the nested timing boxes around a centre line ("ppppPerfect", "ccccCool", "ggggGood", "bbbbBad", "Miss").
// Nothing else in the game uses it.
//
// The bed runs in plain transform space: the notes, the centre line and the manager are positioned by their
// transforms (local x along the strip), and their 2D colliders follow those transforms. The timing boxes' widths
// are read from their user-interface rectangles; where those rectangles are drawn does not matter to the judging.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/physics/physics_2d.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace cadence::stage {

class TimingManager;

// Spawns a note every 60 ÷ `bpm` seconds and removes notes that leave its area.
class NoteManager : public Component {
 public:
  int bpm = 0;
  double currentTime = 0;
  Ref<GameObject> tfNoteAppear;
  Resource<Template> goNote;
  Ref<TimingManager> theTimingManager;

  static void reflect(Reflect<NoteManager>& r);
  void start() override;
  void update() override;
  void on_trigger_exit_2d(Collider2D& other) override;

 private:
  bool stopped_ = false;  // a tempo of 0 or less stops spawning (logged once)
};

// The timing boxes around the centre line and the live notes, oldest first.
class TimingManager : public Component {
 public:
  std::vector<Ref<GameObject>> boxNoteList;
  Ref<GameObject> center;
  std::vector<Ref<RectTransform>> timingRect;  // narrowest first
  std::vector<std::pair<float, float>> timingBoxs;
  // What the last press was judged (as logged; empty for a box past the fourth) and how many presses were judged,
  // for the bed's scene to show.
  std::string lastVerdict;
  int lastBox = -1;  // the box that judged the last press, narrowest 0; -1 for a Miss
  int judged = 0;

  static void reflect(Reflect<TimingManager>& r);
  void start() override;
  void CheckTiming();
};

// A note: slides right along the strip; hiding its image leaves it sliding until it leaves.
class Note : public Component {
 public:
  float noteSpeed = 400;
  Ref<Image> noteImage;
  static void reflect(Reflect<Note>& r);
  void start() override;
  void update() override;
  void HideNote();
};

// The centre line: the first note to reach it starts the music.
class CenterFlame : public Component {
 public:
  Ref<AudioSource> myAudio;
  bool musicStart = false;
  static void reflect(Reflect<CenterFlame>& r);
  void start() override;
  void on_trigger_enter_2d(Collider2D& other) override;
};

// Space judges.
class PlayerController : public Component {
 public:
  Ref<TimingManager> theTimingManager;
  static void reflect(Reflect<PlayerController>& r);
  void start() override;
  void update() override;
};

// Draws an object of the bed where the bed moves it: its user-interface rectangle is placed at its transform's
// local position after every frame, since the bed judges in transform space and a canvas draws by rectangles.
class RectFollower : public Component {
 public:
  static void reflect(Reflect<RectFollower>& r) { r.name("RectFollower"); }
  void awake() override { late_update(); }
  void late_update() override;
};

// Shows the bed's last verdict in the text on its own object: the word `words` gives for its box (narrowest first,
// then a Miss's), as the player reads it; without words, as the log has it. Each new verdict punches the text.
class VerdictText : public Component {
 public:
  Ref<TimingManager> timing;
  std::vector<std::string> words;
  float punch = 0;  // how far the scale swings on a new verdict (0: still)
  static void reflect(Reflect<VerdictText>& r);
  void update() override;

 private:
  int shown_ = 0;
};

// A designer's note on the bed.
class note : public Component {
 public:
  std::string memo;
  static void reflect(Reflect<note>& r) { r.name("note").field("memo", &note::memo); }
};

}  // namespace cadence::stage
