// The story's sound desk and its nodes: stored volumes, muting and what leaving the story gives back, music
// changes and their save records, fades, effects and beeps.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "staging_fixture.h"
#include "story/staging/story_audio.h"

namespace cadence::story {
namespace {

// Runs the story's audio component, and the nodes that drive it, in a real engine stepped frame by
// frame at 60 frames a second. The fixture hangs music, ambience, voice and two beep sources under
// one desk object, wakes the desk once its fields are set, and opens conversation "C". Tests
// either call the desk directly or add nodes to "C" and start it. In node tests the closing line
// "next" shows whether the nodes before it have finished, so a check with no frames in between
// proves they finished at once.
class StoryAudio : public testing::StagingFixture {
 protected:
  StoryAudio() {
    desk_object = &engine->create_object("AudioManager");
    // Inactive while its sources are attached, so that the desk first wakes at the later
    // set_active(true) with its fields filled.
    desk_object->set_active(false);
    desk = &desk_object->add_component<AudioManager>();
    auto channel = [&](const std::string& name) {
      auto& s = engine->create_object(name, desk_object).add_component<AudioSource>();
      s.play_on_awake = false;
      return &s;
    };
    desk->background_music_audio_source = channel("Music");
    desk->ambience_audio_source = channel("Ambience");
    desk->voice_audio_source = channel("Voice");
    // Two channels let a test fill the pool with two beeps and see a third refused. They also
    // bring the desk to five children, which the effect test counts on.
    for (int i = 0; i < 2; ++i) desk->talking_beeps_list.emplace_back(channel("Beep" + std::to_string(i)));
    desk->sound_effect_prefab = engine->resources().load<Template>("Story/SoundEffect");
    desk_object->set_active(true);
    frames(1);
    c = &conversation("C");
  }
  Resource<AudioClip> clip(const std::string& path) { return engine->resources().load<AudioClip>(path); }
  AudioSource& music() { return *desk->background_music_audio_source; }
  GameObject* desk_object = nullptr;
  AudioManager* desk = nullptr;
};

TEST_F(StoryAudio, VolumesStartAtOneAndAreStored) {
  for (const char* key : {"MasterVolume", "VoiceVolume", "MusicVolume", "EffectsVolume"}) {
    SCOPED_TRACE(key);
    // The key is checked as well as the value, so that a default handed back on reading cannot
    // pass for a stored volume.
    EXPECT_TRUE(engine->settings().has_key(key));
    EXPECT_EQ(engine->settings().get_float(key), 1.f);
  }
  // The music setting governs the ambience source too.
  desk->Music_Volume_Changed(0.4f);
  EXPECT_EQ(music().volume, 0.4f);
  EXPECT_EQ(desk->ambience_audio_source->volume, 0.4f);
  EXPECT_EQ(engine->settings().get_float("MusicVolume"), 0.4f);
}

// Leaving a muted story used to leave the whole game silent.
TEST_F(StoryAudio, MutingTogglesTheOutputAndLeavingTheStoryGivesTheVolumeBack) {
  AudioListener::set_volume(0.8f);  // the game's volume before this story's desk...
  desk->awake();                    // ...as the desk finds it when it wakes
  desk->Master_Volume_Changed(0.6f);
  desk->Toggle_Audio_Muting();
  EXPECT_EQ(AudioListener::volume(), 0.f);
  desk->Toggle_Audio_Muting();
  EXPECT_EQ(AudioListener::volume(), 0.6f);
  EXPECT_EQ(engine->settings().get_float("MasterVolume"), 0.6f) << "muting stores nothing";
  // Muted once more so that the desk goes away with the output at 0. The 0.8 expected below is
  // then neither the muted level nor the desk's own master volume of 0.6.
  desk->Toggle_Audio_Muting();
  engine->destroy_immediate(*desk_object);
  EXPECT_EQ(AudioListener::volume(), 0.8f);
}

TEST_F(StoryAudio, ADeskThatIsNoLongerCurrentLeavesTheVolumeToTheNewOne) {
  AudioListener::set_volume(0.8f);
  desk->awake();
  desk->Toggle_Audio_Muting();
  // This desk wakes while the output is muted. It must take over the 0.8 its predecessor
  // remembered; reading the listener now would make it give back silence later.
  auto& newer = engine->create_object("NewDesk").add_component<AudioManager>();  // a load's new story scene
  EXPECT_EQ(newer.listener_volume_before_story(), 0.8f) << "the volume from before the first story";
  // A level that neither desk holds, so any write by the old desk on its way out would show.
  AudioListener::set_volume(0.5f);
  engine->destroy_immediate(*desk_object);
  EXPECT_EQ(AudioListener::volume(), 0.5f);
  engine->destroy_immediate(newer.game_object());
  EXPECT_EQ(AudioListener::volume(), 0.8f);
}

// The same clip goes on: the record of the node that started it used to be deleted, so a load restored silence.
TEST_F(StoryAudio, AMusicNodeWithThePlayingClipLeavesItAndItsRecordAlone) {
  auto& first = node<SetMusicNode>(*c, "First");
  first.new_music = clip("Story/Music/Cafe");
  auto& again = node<SetMusicNode>(*c, "Again");
  again.new_music = clip("Story/Music/Cafe");
  auto& stop = node<WaitNode>(*c, "Hold");
  stop.wait_for_seconds = 0.5f;
  start();
  // Ten frames are about 0.17 s: past the 0.1 s checked below and still inside the 0.5 s wait.
  frames(10);
  EXPECT_TRUE(music().is_playing());
  EXPECT_GT(music().time(), 0.1f) << "not restarted";
  EXPECT_EQ(records(music().game_object()), (std::vector<std::string>{"C/First"}));
}

TEST_F(StoryAudio, AFadingMusicChangeWaitsItsTimeOnlyWhenMusicPlays) {
  auto& fade = node<SetMusicNode>(*c, "Night");
  fade.new_music = clip("Story/Music/Night");
  fade.fadeOutPreviousMusic = true;
  fade.fadeOutTime = 0.5f;
  start();
  EXPECT_TRUE(finished()) << "nothing playing: at once";
  EXPECT_EQ(music().clip().path(), "Story/Music/Night");

  // finished() reads the text box, which still says "next" from the first run.
  ui->text_panel->text.clear();
  frames(1);
  fade.new_music = clip("Story/Music/Tension");
  // Started directly, since start() would append a second closing line.
  c->Start_Conversation();
  // 15 frames are 0.25 s of the 0.5 s fade. The 16 that follow bring the total to 31, one past the
  // 30 the fade needs.
  frames(15);
  EXPECT_NEAR(music().volume, 0.5f, 0.04f) << "half faded";
  EXPECT_EQ(music().clip().path(), "Story/Music/Night");
  frames(16);
  EXPECT_TRUE(finished());
  EXPECT_EQ(music().clip().path(), "Story/Music/Tension");
  EXPECT_EQ(music().volume, 1.f);
}

// The change of music used to switch at once and then fade the new music out with the old one's fade.
TEST_F(StoryAudio, ChangeMusicFinishesAtOnceFadesTheOldClipThenPlaysTheNewAtItsLevel) {
  desk->Set_Music(clip("Story/Music/Cafe"));
  auto& change = node<ChangeMusic>(*c, "Change");
  // The node takes its new clip from the source on its own object, while the sound itself comes
  // out of the desk's music source.
  auto& own = change.game_object().add_component<AudioSource>();
  own.play_on_awake = false;
  own.set_clip(clip("Story/Music/Tension"));
  start();
  EXPECT_TRUE(finished());
  EXPECT_EQ(records(music().game_object()), (std::vector<std::string>{"C/Change"}));
  frames(150);  // 2.5 s of the 5 s fade
  EXPECT_NEAR(music().volume, 0.5f, 0.02f);
  EXPECT_EQ(music().clip().path(), "Story/Music/Cafe");
  // 302 frames in all, just past the 300 of a 5 s fade.
  frames(152);
  EXPECT_EQ(music().clip().path(), "Story/Music/Tension");
  EXPECT_EQ(music().volume, 1.f);
  frames(60);
  EXPECT_EQ(music().volume, 1.f) << "nothing fades the new music";
}

TEST_F(StoryAudio, ALaterMusicNodeCancelsAPendingChange) {
  auto& set = node<SetMusicNode>(*c, "Night");
  set.new_music = clip("Story/Music/Night");
  line(*c, "After", "", "next");
  desk->Set_Music(clip("Story/Music/Cafe"));
  desk->Change_Music_After_Fade(clip("Story/Music/Tension"), 5);
  frames(30);
  ASSERT_TRUE(desk->music_change_pending());
  c->Start_Conversation();
  EXPECT_FALSE(desk->music_change_pending());
  // The cancelled change had 4.5 s, or 270 frames, left to run. 400 frames would let it put on
  // Tension if it were still alive.
  frames(400);
  EXPECT_EQ(music().clip().path(), "Story/Music/Night");
  EXPECT_EQ(music().volume, 1.f);
}

TEST_F(StoryAudio, AFadeOfNoLengthSilencesAtOnceAndAFadeLowersByFrameTime) {
  for (float seconds : {0.f, -1.f}) {
    music().volume = 1;
    // No frame runs before the check: a routine goes ahead at once up to its first wait, so a zero
    // or negative length must be dealt with before any waiting or dividing.
    desk->start_routine(desk->Fade_Out_Music(seconds));
    EXPECT_EQ(music().volume, 0.f) << seconds;
  }
  music().volume = 1;
  desk->start_routine(desk->Fade_Out_Ambience(1));
  auto& ambience = *desk->ambience_audio_source;
  // Changed in mid-fade to show that each frame subtracts from the current volume. A fade worked
  // out from its starting level of 1 would jump back up to about 0.98.
  ambience.volume = 0.5f;
  frames(1);
  EXPECT_NEAR(ambience.volume, 0.5f - 1 / 60.f, 1e-5f);
  frames(40);
  EXPECT_EQ(ambience.volume, 0.f);
}

TEST_F(StoryAudio, TheAmbienceStartsAgainWhenItsClipWasFadedToSilence) {
  auto& n = node<AmbienceNode>(*c, "Rain");
  n.new_ambience = clip("Story/Ambience/Rain");
  start();
  auto& ambience = *desk->ambience_audio_source;
  EXPECT_TRUE(ambience.is_playing());
  // Stands for a completed fade: the clip is still set but cannot be heard, so comparing clips
  // alone would leave the scene silent.
  ambience.volume = 0;
  ui->text_panel->text.clear();
  frames(1);
  c->Start_Conversation();
  EXPECT_EQ(ambience.volume, 1.f);
  EXPECT_TRUE(engine.log().contains("Setting ambience Story/Ambience/Rain"));
}

// A paused effect copy used to count as done and was destroyed.
TEST_F(StoryAudio, AnEffectCopyLivesWhilePlayingOrPausedAndGoesWhenSilent) {
  desk->Play_Sound_Effect(clip("Story/Sfx/Door"));
  ASSERT_EQ(desk_object->child_count(), 6u);
  // The copy destroys itself, so it is held by a Ref, which turns false when the object goes; a
  // plain pointer would dangle.
  Ref<GameObject> copy = desk_object->child(5);
  AudioSource& s = *copy->get_component<AudioSource>();
  EXPECT_TRUE(s.is_playing());
  frames(2);
  s.pause();
  frames(60);
  EXPECT_TRUE(copy) << "paused, not finished";
  s.un_pause();
  frames(40);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(engine.log().contains("Sound effect done playing"));
}

TEST_F(StoryAudio, BeepsTakeTheFirstSilentChannelAndABusyPoolDropsOne) {
  auto beep = clip("Story/Beeps/Mid");
  // The desk's hook has taken the place of the base fixture's beep counter here, so the call
  // reaches the real channels.
  StagingSeam::get().play_talking_beep(beep);
  StagingSeam::get().play_talking_beep(beep);
  EXPECT_TRUE(desk->talking_beeps_list[0]->is_playing());
  EXPECT_TRUE(desk->talking_beeps_list[1]->is_playing());
  StagingSeam::get().play_talking_beep(beep);
  EXPECT_EQ(engine.log().count(LogLevel::Error), 1);
  // The voice setting also drives the beep channels and is the level the seam reports.
  desk->Voice_Volume_Changed(0.3f);
  EXPECT_EQ(StagingSeam::get().voice_volume(), 0.3f);
  EXPECT_EQ(desk->talking_beeps_list[1]->volume, 0.3f);
}

TEST_F(StoryAudio, TheStoryPauseHoldsTheMusicAndTheVoiceThroughTheDesk) {
  desk->Set_Music(clip("Story/Music/Cafe"));
  desk->Play_Voice_Clip(clip("Story/Sfx/Chime"));
  StagingSeam::get().pause_music(true);
  StagingSeam::get().pause_voice(true);
  EXPECT_TRUE(music().is_paused());
  EXPECT_TRUE(desk->voice_audio_source->is_paused());
  StagingSeam::get().pause_music(false);
  StagingSeam::get().pause_voice(false);
  EXPECT_TRUE(music().is_playing());
  EXPECT_TRUE(desk->voice_audio_source->is_playing());
}

TEST_F(StoryAudio, ASnapshotNodeMovesTheStoryMixerOverItsTimeAndFinishesAtOnce) {
  auto& mix = node<ChangeAudioSnapshotNode>(*c, "Mix");
  mix.toAudioSnapshot = {engine->resources().load<AudioMixer>("Audio/Story"), "Muffled"};
  mix.transitionTime = 1;
  start();
  EXPECT_TRUE(finished());
  float db = 0;
  // Half of the 1 s transition, so the level is about half way to -14 dB. The 40 frames after it
  // go past the end and show that it settles there.
  frames(30);
  ASSERT_TRUE(mix.toAudioSnapshot.mixer->get_float("StoryMusic", db));
  EXPECT_NEAR(db, -7, 0.5f);
  frames(40);
  mix.toAudioSnapshot.mixer->get_float("StoryMusic", db);
  EXPECT_NEAR(db, -14, 1e-3f);
}

TEST_F(StoryAudio, ASoundNodeWaitsForThePlayerAndAVoiceNodeDoesNot) {
  auto& sound = node<PlaySoundNode>(*c, "Sound");
  auto& channel = sound.game_object().add_component<AudioSource>();
  channel.play_on_awake = false;
  channel.set_clip(clip("Story/Sfx/Chime"));
  sound.sound_to_play = &channel;
  node<PlayVoiceNode>(*c, "Voice").voice_clip = clip("Story/Sfx/Steps");
  start();
  EXPECT_TRUE(channel.is_playing());
  frames(120);
  EXPECT_FALSE(finished()) << "however short the sound";
  // One press is enough to reach the closing line, because the voice node behind the sound
  // finishes within the same call.
  c->Button_Pressed();
  EXPECT_TRUE(finished());
  EXPECT_EQ(desk->voice_audio_source->clip().path(), "Story/Sfx/Steps");
}

}  // namespace
}  // namespace cadence::story
