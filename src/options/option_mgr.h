// The player's options between scenes: control layout, stage background, music and effect levels, language and
// consent. Read from the stored settings on start, applied to the mixer and the text table at once, stored only
// when asked (SaveOption). Also the volume sliders and the options screen that set them.
#pragma once

#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/resources.h"
#include "engine/singleton.h"
#include "engine/ui/ui.h"

namespace cadence::options {

class OptionMgr : public Component {
 public:
  static void reflect(Reflect<OptionMgr>& r);
  // The first to wake, kept across loads; a later copy stays alive but inert.
  static inline Singleton<OptionMgr> instance;

  int Button = 0;
  int Background = 0;
  int LanguageInt = 0;
  bool LanguageBool = false;
  float Music = -5;  // decibels; 0 once loaded with nothing stored
  float SFX = -5;
  Resource<AudioMixer> masterMixer;  // exposes "Music" and "SFX"
  bool GDPRuser = false;
  bool GDPRagree = false;
  int AdCount = 0;
  float nowspeedmult = 1;
  int NowScene = 0;
  int BeforeScene = 0;
  int BBScene = 0;
  // The sliders' range in decibels: stored levels outside it are brought inside, and the bottom mutes.
  float minVolume = -40;
  float maxVolume = 0;

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override { instance.release(*this); }

  void VolumeChange();
  void SFXChange();
  void SaveOption();
  // Sets the text table's language to `LanguageInt` and shows it on the open screen.
  void apply_language();
  // Whether this is the kept copy (a second one does nothing).
  bool live() const { return instance.get() == this; }

 private:
  void send_level(const char* parameter, float db);
};

// The music slider (VolumeMixer) and the effects slider (SFXMixer). The music slider also holds the sound switch,
// which turns the whole game's sound off and on.
class VolumeMixer : public Component {
 public:
  static void reflect(Reflect<VolumeMixer>& r);
  Resource<AudioMixer> masterMixer;  // not used: the levels go through OptionMgr
  Ref<Slider> audioSlider;
  // The switch's two looks: one shown while the game's sound is on, the other while it is off. Read from the
  // sound itself, so they hold after a click and on any later visit to the screen.
  Ref<GameObject> soundOn, soundOff;
  void update() override;
  void AudioControl();
  void ToggleAudioVolume();

 private:
  void show_sound();
};

class SFXMixer : public Component {
 public:
  static void reflect(Reflect<SFXMixer>& r);
  Resource<AudioMixer> masterMixer;
  Ref<Slider> audioSlider;
  void update() override;
  void SFXControl();
};

// The options screen: tabs, control layouts, background modes, the language drop-down and the save button.
class OptionSwitch : public Component {
 public:
  static void reflect(Reflect<OptionSwitch>& r);
  Ref<Slider> MusicVol, VfxVol;
  Ref<Dropdown> thedropdown;
  Ref<GameObject> emailus;
  std::vector<Ref<GameObject>> optiontabs, disablesprites, opttabsprites;
  int optionnumber = 0;
  std::vector<Ref<GameObject>> buttontabs, disablebutton;
  int buttonnumber = 0;
  std::vector<Ref<GameObject>> backgrounds, backgdisable;
  int backgroundnumber = 0;

  void start() override;
  void update() override;
  void OptionNumber(int tab);
  void ButtonOption(int a);
  void BackGroundOption(int c);
  void LanguageList(int index);
  void SaveOpn();
};

}  // namespace cadence::options
