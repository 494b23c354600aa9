// The song selection's previews: each song is one page of the paging view on "Song image"; the page on show plays
// its song's preview from the song's start time and shows its three levels. UIJudgement holds those levels and
// whether previews may play, AudioSample switches a song's preview object by the page on show, AudioStart plays
// the preview when its object is switched on, and Level shows the levels.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/singleton.h"
#include "engine/ui/ui.h"
#include "frontend/scroll_snap_rect.h"

namespace cadence::frontend {

// The song page's three levels and whether previews may play yet.
class UIJudgement : public Component {
 public:
  static void reflect(Reflect<UIJudgement>& r);
  // The first to wake; a later one destroys its own object.
  static inline Singleton<UIJudgement> instance;

  int ez = 0, nm = 0, hd = 0;  // easy, normal and hard level of the song on show
  bool SoundCool = false;      // previews may play

  void awake() override;
  void on_destroy() override { instance.release(*this); }
  void SoundStop() { SoundCool = false; }
};

// Switches each song's preview object on for the page on show and off for the others.
class AudioSample : public Component {
 public:
  static void reflect(Reflect<AudioSample>& r);

  Ref<GameObject> music;  // this song's preview object
  int MusicInt = 0;       // this song's 1-based page number
  Ref<ScrollSnapRect> index;

  void start() override;
  void update() override;
  Routine Allow();
};

// Plays its song's preview from the song's start time when its object is switched on.
class AudioStart : public Component {
 public:
  static void reflect(Reflect<AudioStart>& r);

  Ref<AudioSource> audioData;
  int Ez = 0, Nm = 0, Hd = 0;
  float StartTime = 0;  // seconds into the song where the preview starts

  void awake() override;
  void on_enable() override;
  void update() override;
};

// Shows the levels of the song on show.
class Level : public Component {
 public:
  static void reflect(Reflect<Level>& r);

  Ref<Text> ezlevel, nmlevel, hdlevel;

  void on_enable() override;
};

}  // namespace cadence::frontend
