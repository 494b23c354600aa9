/*
 * Keeps the player's options in one OptionMgr that survives scene loads, and drives the sliders
 * and options screen that edit them. The stored settings are read into its fields, and changes go
 * from a control into those fields, then to the mixer or the text table at once. Nothing reaches
 * storage until SaveOption runs. The screen components find the manager through
 * OptionMgr::instance and copy its fields back into their controls in every update, so a handler
 * has to write the manager's field for a change to last.
 */
#include "options/option_mgr.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"
#include "engine/game_object_impl.h"
#include "options/localizing_manager.h"

namespace cadence::options {

namespace {
// The mixer's silence: the slider's bottom position mutes rather than playing quietly.
constexpr float kMuted = -80;

// Sets every object in the list, with entry `chosen` in the opposite state to the rest. With three
// objects and chosen 1, chosen_shown true gives off, on, off and false gives on, off, on. An index
// outside the list matches no entry, so all of them go off (true) or on (false). Null references
// are skipped.
void show_exactly(const std::vector<Ref<GameObject>>& objects, int chosen, bool chosen_shown) {
  for (size_t i = 0; i < objects.size(); ++i)
    if (GameObject* o = objects[i].get()) o->set_active((static_cast<int>(i) == chosen) == chosen_shown);
}

// Touches one entry and leaves its neighbours as they are, unlike show_exactly. An index outside
// the list does nothing, so a stored choice of 7 over three objects is harmless here.
void show_at(const std::vector<Ref<GameObject>>& objects, int i, bool shown) {
  if (i >= 0 && i < static_cast<int>(objects.size()))
    if (GameObject* o = objects[static_cast<size_t>(i)].get()) o->set_active(shown);
}
}  // namespace

void OptionMgr::reflect(Reflect<OptionMgr>& r) {
  r.name("OptionMgr")
      .field("Button", &OptionMgr::Button)
      .field("Background", &OptionMgr::Background)
      .field("LanguageInt", &OptionMgr::LanguageInt)
      .field("LanguageBool", &OptionMgr::LanguageBool)
      .field("Music", &OptionMgr::Music)
      .field("SFX", &OptionMgr::SFX)
      .field("masterMixer", &OptionMgr::masterMixer)
      .field("GDPRuser", &OptionMgr::GDPRuser)
      .field("GDPRagree", &OptionMgr::GDPRagree)
      .field("AdCount", &OptionMgr::AdCount)
      .field("NowScene", &OptionMgr::NowScene)
      .field("BeforeScene", &OptionMgr::BeforeScene)
      .field("BBScene", &OptionMgr::BBScene)
      .field("minVolume", &OptionMgr::minVolume)
      .field("maxVolume", &OptionMgr::maxVolume)
      .operation("VolumeChange", &OptionMgr::VolumeChange)
      .operation("SFXChange", &OptionMgr::SFXChange)
      .operation("SaveOption", &OptionMgr::SaveOption);
}

// Only the copy that wins the claim is kept across loads and reads the consent flags. They are
// read here rather than in start, and OptionSwitch::start uses GDPRuser.
void OptionMgr::awake() {
  if (!instance.claim(*this, SecondInstance::KeepUnregistered)) return;
  engine().scenes().dont_destroy_on_load(game_object());
  Settings& s = engine().settings();
  GDPRagree = s.get_int("GDPRagree", 0) != 0;
  GDPRuser = s.get_int("GDPRuser", 0) != 0;
}

// Only the kept copy reads and applies the stored options: a copy met in a later scene re-reading them would undo
// what the player changed and has not saved yet.
void OptionMgr::start() {
  if (!live()) return;
  engine().time().set_target_frame_rate(60);
  Settings& s = engine().settings();
  Button = s.get_int("SaveButton", 0);
  Background = s.get_int("SaveBackground", 0);
  // Stored levels come back inside the sliders' range, so a hand-edited or older file cannot blast or vanish.
  Music = std::clamp(s.get_float("SaveVolume", 0), minVolume, maxVolume);
  // Same limits as the music level: with the default range a stored 6 becomes 0, and -60 becomes
  // -40, which send_level then mutes.
  SFX = std::clamp(s.get_float("SaveSFX", 0), minVolume, maxVolume);
  LanguageBool = s.get_int("Languagetrue", 0) != 0;
  // The fallback is the field itself, so with nothing stored the index it already had stays.
  LanguageInt = s.get_int("LanguageChange", LanguageInt);
  s.save();
  // The levels go to the mixer only after both have been read and clamped; loading the fields
  // alone changes no sound.
  VolumeChange();
  SFXChange();
  if (LanguageBool) apply_language();
}

// A copy of the engine's time scale, refreshed each frame; a value written to nowspeedmult from
// elsewhere lasts only until the next update.
void OptionMgr::update() { nowspeedmult = engine().time().time_scale(); }

// Sends one level to the mixer parameter of that name. A missing mixer or an unknown parameter is
// logged as a warning, and the option's own value stays as it was.
void OptionMgr::send_level(const char* parameter, float db) {
  if (!masterMixer) {
    engine().log().warning(std::string("OptionMgr: no masterMixer; the ") + parameter + " level is not applied",
                           game_object());
    return;
  }
  // Only the value sent is replaced: at the default minimum, -40 goes out as -80 while -39 goes
  // out unchanged. Music or SFX still holds -40, so the slider stays at its bottom and that is
  // what gets saved.
  if (!masterMixer->set_float(parameter, db <= minVolume ? kMuted : db))
    engine().log().warning("OptionMgr: mixer " + masterMixer.path() + " has no parameter \"" + parameter + "\"",
                           game_object());
}

// Call this after writing Music, and SFXChange after writing SFX; assigning the field does not
// reach the mixer by itself.
void OptionMgr::VolumeChange() { send_level("Music", Music); }
void OptionMgr::SFXChange() { send_level("SFX", SFX); }

void OptionMgr::apply_language() {
  const auto language = formats::language_from_index(LanguageInt);
  if (!language) return;  // an index outside the fifteen changes nothing
  // Fetched before the language is written: the manager is given with the device language already
  // read, and the choice has to replace that.
  LocalizingManager& table = LocalizingManager::Instance();
  table._sysLanguage = *language;
  table.choose_language(*language);
  // Comes last, because the open texts look their rows up again and must find the new language
  // already set.
  LocalizingManager::relabel_open_screens();
}

// Stores the fields as they stand and applies nothing. The keys must stay the same as those read
// in awake and start, or a saved option would come back as its default.
void OptionMgr::SaveOption() {
  Settings& s = engine().settings();
  s.set_int("SaveButton", Button);
  s.set_int("SaveBackground", Background);
  s.set_float("SaveVolume", Music);
  s.set_float("SaveSFX", SFX);
  s.set_int("Languagetrue", LanguageBool ? 1 : 0);
  s.set_int("LanguageChange", LanguageInt);
  s.set_int("GDPRuser", GDPRuser ? 1 : 0);
  s.set_int("GDPRagree", GDPRagree ? 1 : 0);
  s.save();  // one atomic write holds all eight
  engine().log().info("optionSaved");
}

void VolumeMixer::reflect(Reflect<VolumeMixer>& r) {
  r.name("VolumeMixer")
      .field("masterMixer", &VolumeMixer::masterMixer)
      .field("audioSlider", &VolumeMixer::audioSlider)
      .field("soundOn", &VolumeMixer::soundOn)
      .field("soundOff", &VolumeMixer::soundOff)
      .operation("AudioControl", &VolumeMixer::AudioControl)
      .operation("ToggleAudioVolume", &VolumeMixer::ToggleAudioVolume);
}

// The slider follows the manager every frame, so AudioControl must copy a moved slider into Music
// or the next update puts it back. The value is set without notifying, so this mirroring does not
// count as a move by the player.
void VolumeMixer::update() {
  if (OptionMgr* o = OptionMgr::instance.get(); o && audioSlider) audioSlider->set_value_without_notify(o->Music);
  show_sound();
}

// Any volume above 0 is on, as the toggle turns anything but 0 off.
void VolumeMixer::show_sound() {
  const bool on = engine().audio().listener_volume() != 0;
  if (GameObject* o = soundOn.get()) o->set_active(on);
  if (GameObject* o = soundOff.get()) o->set_active(!on);
}

// Takes the slider's value as the new music level and applies it at once. Without a manager or a
// slider there is nothing to do.
void VolumeMixer::AudioControl() {
  OptionMgr* o = OptionMgr::instance.get();
  if (!o || !audioSlider) return;
  o->Music = audioSlider->value();
  o->VolumeChange();
}

void VolumeMixer::ToggleAudioVolume() {
  AudioSystem& audio = engine().audio();
  // A switch between silence and full volume: a listener volume of 0.5 goes to 0, and the next
  // click gives 1. Music and SFX are untouched, and SaveOption does not store this state.
  audio.set_listener_volume(audio.listener_volume() == 0 ? 1 : 0);
  engine().log().info("volumeChange");
  show_sound();
}

void SFXMixer::reflect(Reflect<SFXMixer>& r) {
  r.name("SFXMixer")
      .field("masterMixer", &SFXMixer::masterMixer)
      .field("audioSlider", &SFXMixer::audioSlider)
      .operation("SFXControl", &SFXMixer::SFXControl);
}

// Mirrors the manager's SFX level, as VolumeMixer does for Music; SFXControl carries the other
// direction.
void SFXMixer::update() {
  if (OptionMgr* o = OptionMgr::instance.get(); o && audioSlider) audioSlider->set_value_without_notify(o->SFX);
}

void SFXMixer::SFXControl() {
  OptionMgr* o = OptionMgr::instance.get();
  if (!o || !audioSlider) return;
  o->SFX = audioSlider->value();
  o->SFXChange();
}

void OptionSwitch::reflect(Reflect<OptionSwitch>& r) {
  r.name("OptionSwitch")
      .field("MusicVol", &OptionSwitch::MusicVol)
      .field("VfxVol", &OptionSwitch::VfxVol)
      .field("thedropdown", &OptionSwitch::thedropdown)
      .field("emailus", &OptionSwitch::emailus)
      .field("optiontabs", &OptionSwitch::optiontabs)
      .field("disablesprites", &OptionSwitch::disablesprites)
      .field("opttabsprites", &OptionSwitch::opttabsprites)
      .field("buttontabs", &OptionSwitch::buttontabs)
      .field("disablebutton", &OptionSwitch::disablebutton)
      .field("backgrounds", &OptionSwitch::backgrounds)
      .field("backgdisable", &OptionSwitch::backgdisable)
      .operation("OptionNumber", &OptionSwitch::OptionNumber)
      .operation("ButtonOption", &OptionSwitch::ButtonOption)
      .operation("BackGroundOption", &OptionSwitch::BackGroundOption)
      .operation("LanguageList", &OptionSwitch::LanguageList)
      .operation("SaveOpn", &OptionSwitch::SaveOpn);
}

// Brings the screen up on its first tab with the sliders at the current levels. It needs an
// OptionMgr that has already woken; without one it logs an error and leaves the screen as the
// scene set it.
void OptionSwitch::start() {
  OptionMgr* o = OptionMgr::instance.get();
  if (!o) {
    engine().log().error("OptionSwitch: no OptionMgr", game_object());
    return;
  }
  if (MusicVol) MusicVol->set_value_without_notify(o->Music);
  if (VfxVol) VfxVol->set_value_without_notify(o->SFX);
  // Only entry 0 of each list is set; the other tabs keep the state the scene gave them until
  // OptionNumber runs.
  show_at(optiontabs, 0, true);
  show_at(opttabsprites, 0, true);
  show_at(disablesprites, 0, false);
  if (emailus) emailus->set_active(o->GDPRuser);
}

// Shows one tab and hides the rest. The disablesprites list runs the other way: its entry is
// hidden for the open tab and shown for the others.
void OptionSwitch::OptionNumber(int tab) {
  optionnumber = tab;
  show_exactly(optiontabs, tab, true);
  show_exactly(opttabsprites, tab, true);
  show_exactly(disablesprites, tab, false);
}

// The choice goes into the manager as well as onto the screen, because update shows the manager's
// Button entry again every frame; a stale value there would bring the old layout back beside the
// new one. It is stored only by SaveOpn.
void OptionSwitch::ButtonOption(int a) {
  buttonnumber = a;
  if (OptionMgr* o = OptionMgr::instance.get()) o->Button = a;
  show_exactly(buttontabs, a, true);
  show_exactly(disablebutton, a, false);
}

// Works like ButtonOption, with the manager's Background as the value that update shows again.
void OptionSwitch::BackGroundOption(int c) {
  backgroundnumber = c;
  if (OptionMgr* o = OptionMgr::instance.get()) o->Background = c;
  show_exactly(backgrounds, c, true);
  show_exactly(backgdisable, c, false);
}

// The drop-down's own value is the language; the argument a scene binds is not used.
void OptionSwitch::LanguageList(int) {
  OptionMgr* o = OptionMgr::instance.get();
  if (!o || !thedropdown) return;
  // Marks the language as chosen. Without this mark update would go on naming the device's
  // language, and the next start would not apply the saved index.
  o->LanguageBool = true;
  o->LanguageInt = thedropdown->value();
  o->apply_language();
}

void OptionSwitch::SaveOpn() {
  if (OptionMgr* o = OptionMgr::instance.get()) o->SaveOption();
  engine().log().info("option save command");
}

// Carries the manager's choices onto the screen, including those loaded from storage with no
// button pressed. It only turns the chosen entries on and their disabled looks off; hiding the
// previous choice is left to show_exactly in the button handlers.
void OptionSwitch::update() {
  OptionMgr* o = OptionMgr::instance.get();
  if (!o) return;
  show_at(buttontabs, o->Button, true);
  show_at(backgrounds, o->Background, true);
  show_at(disablebutton, o->Button, false);
  show_at(backgdisable, o->Background, false);
  if (!thedropdown) return;
  // Until a language is chosen the texts follow the device, so the drop-down names the device's language (English
  // for one the table has no column for), not the unchosen index 0, which would read "Korean" over English texts.
  int shown = o->LanguageInt;
  // The language's integer value serves directly as the drop-down index, so the drop-down's
  // entries must keep the order that language_from_index reads.
  if (!o->LanguageBool) {
    const auto device = LocalizingManager::Instance().current_language();
    shown = static_cast<int>(device == formats::SystemLanguage::Unknown ? formats::SystemLanguage::English : device);
  }
  if (thedropdown->value() != shown) thedropdown->set_value_without_notify(shown);
}

}  // namespace cadence::options
