// Audio sources on the engine clock, the listener, clips from files and the mixer's parameters and snapshots.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

Resource<AudioClip> clip(float length) { return Resource<AudioClip>(AudioClip::described("song", length), "Music/song"); }

AudioSource& make_source(TestEngine& e, float length = 10.3f) {
  auto& s = e->create_object("MusicStarter").add_component<AudioSource>();
  s.play_on_awake = false;
  s.set_clip(clip(length));
  return s;
}

}  // namespace

TEST(Audio, TimeAndPlayingFollowTheClockToTheEnd) {
  TestEngine e;
  AudioSource& s = make_source(e);
  EXPECT_FALSE(s.is_playing());
  s.play();
  e.run(60);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 1.0, 1e-4);
  // The time scale (a paused stage, a song at another speed) does not touch the sound: it runs on real time.
  e->time().set_time_scale(0);
  e.run(60);
  EXPECT_NEAR(s.time(), 2.0, 1e-4);
  e.run_seconds(8.25);
  EXPECT_NEAR(s.time(), 10.25, 1e-3);
  e.run_seconds(0.1);  // past the end of a clip that does not loop: stopped, back at 0
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(s.time(), 0);
  // A looping one wraps.
  s.loop = true;
  s.play();
  e.run_seconds(10.3 + 0.5);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
}

TEST(Audio, PauseKeepsThePlaceAndStopDoesNot) {
  TestEngine e;
  AudioSource& s = make_source(e);
  s.play();
  e.run(120);
  s.pause();
  EXPECT_FALSE(s.is_playing());
  e.run(180);
  EXPECT_NEAR(s.time(), 2.0, 1e-4);
  s.un_pause();
  e.run(60);
  EXPECT_TRUE(s.is_playing());
  EXPECT_NEAR(s.time(), 3.0, 1e-4);
  // un_pause of a source that is not paused does nothing; play() of a paused one starts over.
  s.pause();
  s.play();
  EXPECT_EQ(s.time(), 0);
  e.run(30);
  s.stop();
  s.un_pause();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(s.time(), 0);
}

TEST(Audio, PitchChangesHowFastThePlayheadMoves) {
  for (float pitch : {0.f, 0.5f, 1.f, 1.5f, 2.f}) {
    SCOPED_TRACE(pitch);
    TestEngine e;
    AudioSource& s = make_source(e);
    s.pitch = pitch;
    s.play();
    e.run(120);
    EXPECT_NEAR(s.time(), 2.0 * pitch, 1e-4);
    EXPECT_TRUE(s.is_playing());
  }
}

TEST(Audio, PlayFromATime) {
  TestEngine e;
  AudioSource& s = make_source(e);
  s.set_time(4);  // stopped: the next play starts here (a song preview's start time)
  EXPECT_FLOAT_EQ(s.time(), 4);
  s.play();
  e.run(60);
  EXPECT_NEAR(s.time(), 5.0, 1e-4);
  s.set_time(8);  // while playing it jumps
  e.run(30);
  EXPECT_NEAR(s.time(), 8.5, 1e-4);
  s.play();  // long after that jump: starts over
  EXPECT_EQ(s.time(), 0);
  e.run(30);
  s.set_time(6);  // set, then played at once, as a preview does with a source already playing
  s.play();
  EXPECT_FLOAT_EQ(s.time(), 6);
  s.play_from(1.5f);
  e.run(60);
  EXPECT_NEAR(s.time(), 2.5, 1e-4);
  s.set_time(99);  // beyond the clip: held at its end, which ends it
  EXPECT_FLOAT_EQ(s.time(), 10.3f);
  e.run(1);
  EXPECT_FALSE(s.is_playing());
  s.set_clip({});
  s.play();
  EXPECT_FALSE(s.is_playing());  // nothing to play
}

TEST(Audio, ListenerPauseHoldsEverySoundAndVolumeScalesThem) {
  TestEngine e;
  AudioSource& a = make_source(e);
  AudioSource& b = make_source(e);
  a.volume = 0.5f;
  a.play();
  b.play();
  e.run(60);
  AudioListener::set_pause(true);
  e.run(60);
  EXPECT_TRUE(a.is_playing());
  EXPECT_NEAR(a.time(), 1.0, 1e-4);
  EXPECT_NEAR(b.time(), 1.0, 1e-4);
  AudioListener::set_pause(false);
  AudioListener::set_volume(0.5f);
  EXPECT_FLOAT_EQ(a.effective_volume(), 0.25f);
  b.mute = true;
  EXPECT_FLOAT_EQ(b.effective_volume(), 0);
  const auto playing = e->audio().playing();
  ASSERT_EQ(playing.size(), 2u);
  EXPECT_EQ(playing[0].source, a.handle());
  EXPECT_FLOAT_EQ(playing[0].volume, 0.25f);
}

TEST(Audio, PlayOnAwakeStartsOnEnableAndAnInactiveObjectFallsSilent) {
  TestEngine e;
  auto& o = e->create_object("Preview");
  o.set_active(false);
  auto& s = o.add_component<AudioSource>();
  s.set_clip(clip(30));
  o.set_active(true);
  EXPECT_TRUE(s.is_playing());
  e.run(60);
  o.set_active(false);
  EXPECT_FALSE(s.is_playing());
  o.set_active(true);
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(s.time(), 0);
}

TEST(Audio, ClipsLoadFromWaveFilesAndDescriptions) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("audio-res-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sound");
  {
    // 16-bit stereo at 8000 Hz, 4000 frames: half a second, with a chunk before the format to skip.
    std::ofstream w(dir / "Sound" / "beep.wav", std::ios::binary);
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = 4000 * 4;
    w.write("RIFF", 4);
    u32(4 + 8 + 3 + 1 + 8 + 16 + 8 + data);
    w.write("WAVE", 4);
    w.write("LIST", 4);
    u32(3);
    w.write("abc\0", 4);  // an odd chunk and its pad byte
    w.write("fmt ", 4);
    u32(16);
    u16(1);
    u16(2);
    u32(8000);
    u32(8000 * 4);
    u16(4);
    u16(16);
    w.write("data", 4);
    u32(data);
    std::vector<char> zeros(data);
    w.write(zeros.data(), data);
  }
  std::ofstream(dir / "Sound" / "theme.clip.json") << R"({"length": 93.5, "frequency": 44100})";
  std::ofstream(dir / "Sound" / "broken.clip.json") << R"({"length": -1})";
  Resources res(dir);
  std::string error;
  auto beep = res.load<AudioClip>("Sound/beep", &error);
  ASSERT_TRUE(beep) << error;
  EXPECT_EQ(beep->name, "beep");
  EXPECT_FLOAT_EQ(beep->length, 0.5f);
  EXPECT_EQ(beep->frequency, 8000);
  EXPECT_EQ(beep->channels, 2);
  EXPECT_EQ(beep->samples, 4000);
  EXPECT_EQ(beep->data_offset, 12u + 8 + 4 + 8 + 16 + 8);
  auto theme = res.load<AudioClip>("Sound/theme", &error);
  ASSERT_TRUE(theme) << error;
  EXPECT_EQ(theme->name, "theme");
  EXPECT_FLOAT_EQ(theme->length, 93.5f);
  EXPECT_EQ(theme->samples, 93.5 * 44100);
  EXPECT_FALSE(res.load<AudioClip>("Sound/broken", &error));
  EXPECT_NE(error.find("length"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

namespace {
const char* kMixer = R"({
  "parameters": {"Master": 0, "Music": 0, "SFX": 0},
  "groups": [{"name": "Master", "volume": "Master"},
             {"name": "Music", "parent": "Master", "volume": "Music"},
             {"name": "SFX", "parent": "Master", "volume": "SFX"}],
  "snapshots": {"Play": {"Music": 0, "SFX": 0}, "Story": {"Music": -20, "SFX": -6}},
  "start": "Play"
})";
}  // namespace

TEST(Audio, MixerSnapshotTransitionReachesItsValuesAtTheEnd) {
  TestEngine e;
  std::string error;
  Resource<AudioMixer> m(AudioMixer::from_json(nlohmann::json::parse(kMixer), "test.mixer.json", error), "Mix/main");
  ASSERT_TRUE(m) << error;
  AudioMixerSnapshot story{m, "Story"};
  story.transition_to(2);
  float music = 1, sfx = 1;
  e.run(60);  // halfway
  ASSERT_TRUE(m->get_float("Music", music));
  EXPECT_NEAR(music, -10, 1e-3);
  e->time().set_time_scale(0);  // a pause does not hold the mixer: it moves on real time
  e.run(60);
  m->get_float("Music", music);
  m->get_float("SFX", sfx);
  EXPECT_NEAR(music, -20, 1e-4);
  EXPECT_NEAR(sfx, -6, 1e-4);
  e.run(60);
  m->get_float("Music", music);
  EXPECT_FLOAT_EQ(music, -20);
  // A parameter the game sets (the options' music level) is its own until cleared, whatever the snapshots do.
  EXPECT_TRUE(m->set_float("Music", -80));
  EXPECT_TRUE(m->transition_to("Play", 0));
  m->get_float("Music", music);
  EXPECT_FLOAT_EQ(music, -80);
  EXPECT_FLOAT_EQ(m->group_gain("Music"), 0);  // -80 dB is silence
  m->clear_float("Music");
  m->get_float("Music", music);
  EXPECT_FLOAT_EQ(music, 0);
  m->set_float("Master", -6);
  EXPECT_NEAR(m->group_gain("SFX"), std::pow(10.f, -6.f / 20), 1e-5);  // through its parent
  EXPECT_FALSE(m->set_float("Voice", 0));
  EXPECT_FALSE(m->transition_to("Nowhere", 1));
}

TEST(Audio, SourcesPlayThroughTheirMixerGroupFromSceneData) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("audio-scene-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "resources" / "Mix");
  std::ofstream(dir / "resources" / "Mix" / "main.mixer.json") << kMixer;
  std::ofstream(dir / "resources" / "song.clip.json") << R"({"length": 120})";
  std::ofstream(dir / "resources" / "Player.json") << R"({"object": {"name": "Music", "components": [
      {"type": "AudioSource", "clip": "song", "volume": 0.5, "loop": true,
       "output": {"mixer": "Mix/main", "group": "Music"}}]}})";
  std::ofstream(dir / "resources" / "Wrong.json") << R"({"object": {"name": "Music", "components": [
      {"type": "AudioSource", "output": {"mixer": "Mix/main", "group": "Voices"}}]}})";
  {
    TestEngine e(dir);
    GameObject* o = e->instantiate(*e->resources().load<Template>("Player"));
    ASSERT_TRUE(o);
    auto* s = o->get_component<AudioSource>();
    EXPECT_TRUE(s->is_playing());  // play on awake is on unless the data says otherwise
    EXPECT_EQ(s->clip()->name, "song");
    e->resources().load<AudioMixer>("Mix/main")->set_float("Music", -20);
    EXPECT_NEAR(s->effective_volume(), 0.05f, 1e-5);
    EXPECT_EQ(e->instantiate(*e->resources().load<Template>("Wrong")), nullptr);
    EXPECT_TRUE(e.log().count(LogLevel::Error) > 0);
    bool named = false;
    for (const auto& t : e.log().texts()) named |= t.find("has no group 'Voices'") != std::string::npos;
    EXPECT_TRUE(named);
  }
  std::filesystem::remove_all(dir);
}
