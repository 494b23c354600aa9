// What the sound output plays: the renderer run offline beside the headless engine, measured in written samples.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_renderer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

constexpr int kRate = 48000;

// A mono clip whose value is its own playhead: sample i holds i / n, so the output tells where a voice stands.
// `level` instead gives a steady level, for loudness.
Resource<AudioClip> ramp_clip(double seconds, int rate = kRate) {
  auto c = AudioClip::described("ramp", static_cast<float>(seconds), rate, 1);
  c->pcm.resize(static_cast<size_t>(c->samples));
  for (size_t i = 0; i < c->pcm.size(); ++i) c->pcm[i] = static_cast<float>(double(i) / c->pcm.size());
  return Resource<AudioClip>(c, "Test/ramp");
}
Resource<AudioClip> level_clip(double seconds, float level, int rate = kRate) {
  auto c = AudioClip::described("level", static_cast<float>(seconds), rate, 1);
  c->pcm.assign(static_cast<size_t>(c->samples), level);
  return Resource<AudioClip>(c, "Test/level");
}

AudioSource& source(TestEngine& e, Resource<AudioClip> clip) {
  auto& s = e->create_object("Sound").add_component<AudioSource>();
  s.play_on_awake = false;
  s.set_clip(std::move(clip));
  return s;
}

AudioRenderer::Settings stereo() { return {kRate, 2, 64, 0.005}; }

// Runs `act` inside the next frame (in its update, as the game's code would) and returns that frame's real time.
class InFrame : public Component {
 public:
  static void reflect(Reflect<InFrame>& r) { r.name("TestInFrame"); }
  std::function<void()> act;
  void update() override {
    if (act) std::exchange(act, nullptr)();
  }
};
double in_frame(TestEngine& e, std::function<void()> act, double frame = 1.0 / 60) {
  GameObject* o = e->find("InFrame");
  InFrame* host = o ? o->get_component<InFrame>() : &e->create_object("InFrame").add_component<InFrame>();
  host->act = std::move(act);
  e.run(1, frame);
  return e->time().unscaled_time();
}

// The left channel of the output.
std::vector<float> left(const OfflineAudio& out) {
  std::vector<float> l;
  for (size_t i = 0; i < out.samples().size(); i += 2) l.push_back(out.samples()[i]);
  return l;
}
int64_t first_sound(const std::vector<float>& l, int64_t from = 0, float above = 1e-6f) {
  for (auto i = static_cast<size_t>(from); i < l.size(); ++i)
    if (std::abs(l[i]) > above) return static_cast<int64_t>(i);
  return -1;
}
int64_t sound_frames(const std::vector<float>& l) {
  int64_t n = 0;
  for (float v : l) n += std::abs(v) > 1e-6f;
  return n;
}

}  // namespace

TEST(AudioOutput, ASoundStartedAtATimeIsHeardAtThatSample) {
  // Frame lengths of 60, 144 and 30 frames per second, starts early and late.
  struct Case {
    double frame;
    int start_frame;
  } cases[] = {{1.0 / 60, 1}, {1.0 / 60, 97}, {1.0 / 144, 250}, {1.0 / 30, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_frame);
    TestEngine e;
    OfflineAudio out(*e, stereo());
    AudioSource& s = source(e, level_clip(0.5, 0.25f));
    e.run(c.start_frame, c.frame);
    const double t = in_frame(e, [&] { s.play(); }, c.frame);
    e.run(10, c.frame);
    const auto l = left(out);
    const int64_t onset = first_sound(l);
    ASSERT_GE(onset, 0);
    EXPECT_NEAR(double(onset), t * kRate, kRate / 1000.0);  // within 1 ms
    EXPECT_FLOAT_EQ(l[static_cast<size_t>(onset)], 0.25f);  // at its level at once: the onset is not softened
    // Both channels carry a mono clip.
    EXPECT_FLOAT_EQ(out.samples()[static_cast<size_t>(onset) * 2 + 1], 0.25f);
  }
}

TEST(AudioOutput, PitchResamplesAndStretchesTheSound) {
  // The clip's own rate differs from the output's in two cases, so the resampling and the pitch multiply.
  struct Case {
    float pitch;
    int clip_rate;
  } cases[] = {{1.f, kRate}, {0.8f, kRate}, {1.5f, kRate}, {0.8f, 22050}, {1.f, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pitch << " at " << c.clip_rate);
    TestEngine e;
    OfflineAudio out(*e, stereo());
    AudioSource& s = source(e, level_clip(0.5, 0.5f, c.clip_rate));
    s.pitch = c.pitch;
    in_frame(e, [&] { s.play(); });
    e.run_seconds(1.5);
    const double heard = double(sound_frames(left(out))) / kRate;
    EXPECT_NEAR(heard, 0.5 / c.pitch, 0.001);  // pitch 0.8 stretches it by 1.25
    EXPECT_FALSE(s.is_playing());  // and the engine's playhead ended it at the same time
  }
  // The ramp's value read back after 0.3 s at pitch 0.8: the voice stands 0.24 s into the clip.
  TestEngine e;
  OfflineAudio out(*e, stereo());
  AudioSource& s = source(e, ramp_clip(1.0, 22050));
  s.pitch = 0.8f;
  const int64_t from = std::llround(in_frame(e, [&] { s.play(); }) * kRate);
  e.run_seconds(0.5);
  EXPECT_NEAR(left(out)[static_cast<size_t>(from + std::llround(0.3 * kRate))], 0.24f, 1e-4);
}

TEST(AudioOutput, DecibelsListenerAndSourceVolumeScaleTheAmplitude) {
  const char* mixer = R"({"parameters": {"Music": 0}, "groups": [{"name": "Music", "volume": "Music"}]})";
  struct Case {
    float db, listener, volume, expect;
  } cases[] = {{0, 1, 1, 1.f}, {-6, 1, 1, 0.5f}, {-12, 1, 1, 0.25f}, {-6, 0.5f, 1, 0.25f}, {0, 1, 0.3f, 0.3f},
               {-80, 1, 1, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.db << " dB, listener " << c.listener << ", volume " << c.volume);
    TestEngine e;
    OfflineAudio out(*e, stereo());
    std::string error;
    Resource<AudioMixer> m(AudioMixer::from_json(nlohmann::json::parse(mixer), "t.mixer.json", error), "Mix/t");
    ASSERT_TRUE(m) << error;
    AudioSource& s = source(e, level_clip(2, 0.8f));
    s.output = {m, "Music"};
    s.volume = c.volume;
    m->set_float("Music", c.db);
    AudioListener::set_volume(c.listener);
    s.play();
    e.run_seconds(0.5);
    const float heard = left(out)[left(out).size() - 100] / 0.8f;
    EXPECT_NEAR(heard, c.expect, 0.01 * std::max(c.expect, 0.01f));  // -6 dB halves within 1 %
  }
}

TEST(AudioOutput, ASnapshotTransitionReachesItsLevelsAtItsTime) {
  const char* mixer = R"({"parameters": {"Music": 0}, "groups": [{"name": "Music", "volume": "Music"}],
                          "snapshots": {"Loud": {"Music": 0}, "Quiet": {"Music": -12}}, "start": "Loud"})";
  TestEngine e;
  OfflineAudio out(*e, stereo());
  std::string error;
  Resource<AudioMixer> m(AudioMixer::from_json(nlohmann::json::parse(mixer), "t.mixer.json", error), "Mix/t");
  AudioSource& s = source(e, level_clip(5, 1.f));
  s.output = {m, "Music"};
  s.play();
  e.run(30);
  const double t0 = e->time().unscaled_time();
  m->transition_to("Quiet", 1.0);
  e.run_seconds(2.0);
  const auto l = left(out);
  auto at = [&](double seconds) { return l[static_cast<size_t>(std::llround((t0 + seconds) * kRate))]; };
  EXPECT_NEAR(at(-0.01), 1.f, 1e-5);  // untouched before it begins
  EXPECT_NEAR(at(0.5), decibels_to_gain(-6), 0.01);
  // At its end it stands at its level (the glide between frames is 64 samples, 1.3 ms), and stays there.
  EXPECT_NEAR(at(1.0 + 0.0015), decibels_to_gain(-12), 0.01 * decibels_to_gain(-12));
  EXPECT_NEAR(at(1.9), decibels_to_gain(-12), 1e-4);
}

TEST(AudioOutput, PauseSeekRestartAndLoopKeepTheEnginesPlace) {
  TestEngine e;
  OfflineAudio out(*e, stereo());
  AudioSource& s = source(e, ramp_clip(1.0));
  // Where the output stands, in seconds into the clip, at the last sample written.
  auto place = [&] { return double(left(out).back()); };
  in_frame(e, [&] { s.play(); });
  e.run(29);
  EXPECT_NEAR(place(), 0.5 - 1.0 / 60, 1e-4);
  const int64_t paused_at = std::llround(in_frame(e, [&] { s.pause(); }) * kRate);
  e.run(30);
  const auto during = left(out);
  for (auto i = static_cast<size_t>(paused_at); i < during.size(); ++i) ASSERT_EQ(during[i], 0.f) << i;
  ASSERT_EQ(e->audio().playing().size(), 1u);  // a paused source stays listed
  EXPECT_TRUE(e->audio().playing()[0].paused);
  in_frame(e, [&] { s.un_pause(); });  // the playhead moves on from the next frame
  e.run(6);
  EXPECT_NEAR(place(), 0.6, 1e-3);  // on from where it was held, not from the start
  EXPECT_NEAR(s.time(), 0.6, 1e-3);
  // The listener's pause holds every voice the same way.
  in_frame(e, [] { AudioListener::set_pause(true); });
  e.run(11);
  EXPECT_EQ(left(out).back(), 0.f);
  in_frame(e, [] { AudioListener::set_pause(false); });
  e.run(5);
  EXPECT_NEAR(place(), 0.7, 1e-3);
  // A seek and a restart are heard as jumps, a restart even when it happens within a single frame.
  in_frame(e, [&] { s.set_time(0.2f); });
  e.run(6);
  EXPECT_NEAR(place(), 0.3, 1e-3);
  in_frame(e, [&] {
    s.stop();
    s.play();
  });
  e.run(6);
  EXPECT_NEAR(place(), 0.1, 1e-3);
  // Looping: the output wraps where the engine's playhead wraps.
  s.loop = true;
  e.run(60);
  EXPECT_NEAR(place(), 0.1, 1e-3);
  EXPECT_NEAR(s.time(), 0.1, 1e-3);
  EXPECT_EQ(out.renderer().resyncs(), 0);
  // A change made between two frames reaches the output a frame later than the playhead; the voice is put back
  // on it, once for the pause and once for going on.
  s.set_clip(ramp_clip(1.0));
  in_frame(e, [&] { s.play(); });
  e.run(10);
  s.pause();
  e.run(5);
  s.un_pause();
  e.run(5);
  EXPECT_EQ(out.renderer().resyncs(), 2);
  EXPECT_NEAR(place(), s.time(), 1e-3);
}

TEST(AudioOutput, AStopOrACutCueFadesOutOverTheGlideInsteadOfClicking) {
  TestEngine e;
  OfflineAudio out(*e, stereo());
  AudioSource& s = source(e, level_clip(2, 0.5f));
  in_frame(e, [&] { s.play(); });
  e.run(10);
  const auto stopped = static_cast<size_t>(std::llround(in_frame(e, [&] { s.stop(); }) * kRate));
  e.run(2);
  auto l = left(out);
  EXPECT_FLOAT_EQ(l[stopped - 1], 0.5f);
  EXPECT_NEAR(l[stopped + 31], 0.25f, 0.01f);  // half-way down the 64-sample glide
  EXPECT_EQ(l[stopped + 64], 0.f);
  EXPECT_EQ(out.renderer().voices(), 0u);
  // A cue cut by the next: the old one fades under the new one's onset.
  in_frame(e, [&] { s.play(); });
  e.run(5);
  const auto cut = static_cast<size_t>(std::llround(in_frame(e, [&] { s.play(); }) * kRate));
  e.run(2);
  l = left(out);
  EXPECT_NEAR(l[cut], 0.5f + 0.5f * 63 / 64, 1e-4);
  EXPECT_FLOAT_EQ(l[cut + 64], 0.5f);
  EXPECT_EQ(out.renderer().voices(), 1u);
}

TEST(AudioOutput, ClipsDecodeOnlyWhenAnOutputListensAndADamagedOneIsLoggedAndSilent) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("audio-lazy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "resources");
  auto write_wav = [&](const char* name, uint32_t frames) {
    std::ofstream w(dir / "resources" / name, std::ios::binary);
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    w.write("RIFF", 4);
    u32(36 + frames * 2);
    w.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    w.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(8192);  // a steady quarter level
  };
  write_wav("song.wav", 4800);
  write_wav("gone.wav", 4800);
  std::ofstream(dir / "resources" / "Player.json") << R"({"object": {"name": "Music", "components": [
      {"type": "AudioSource", "clip": "song", "play_on_awake": false}]}})";
  {
    TestEngine e(dir);  // headless: the song's samples stay on disk
    GameObject* o = e->instantiate(*e->resources().load<Template>("Player"));
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->get_component<AudioSource>()->clip()->pcm.empty());
  }
  {
    TestEngine e(dir);
    OfflineAudio out(*e, stereo());
    GameObject* o = e->instantiate(*e->resources().load<Template>("Player"));
    auto* s = o->get_component<AudioSource>();
    EXPECT_EQ(s->clip()->pcm.size(), 4800u);  // decoded at scene load, not when the song starts
    // A file that breaks between its header being read and its samples: one error naming it, then silence.
    auto gone = e->resources().load<AudioClip>("gone");
    std::filesystem::resize_file(dir / "resources" / "gone.wav", 100);
    s->set_clip(gone);
    in_frame(e, [&] { s->play(); });
    e.run(3);
    EXPECT_EQ(e.log().count(LogLevel::Error), 1);
    EXPECT_NE(e.log().texts().back().find("gone.wav: data chunk cut short"), std::string::npos);
    EXPECT_NE(e.log().texts().back().find("plays silent"), std::string::npos);
    EXPECT_EQ(left(out).back(), 0.f);
    EXPECT_TRUE(s->is_playing());
  }
  std::filesystem::remove_all(dir);
}

TEST(AudioOutput, ClipsWithoutSamplesPlaySilenceOfTheirLength) {
  TestEngine e;
  OfflineAudio out(*e, stereo());
  AudioSource& quiet = source(e, Resource<AudioClip>(AudioClip::described("song", 0.5f), "Songs/x"));
  AudioSource& tone = source(e, level_clip(2, 0.5f));
  quiet.play();
  tone.play();
  e.run(15);
  EXPECT_EQ(out.renderer().voices(), 2u);
  EXPECT_FLOAT_EQ(left(out).back(), 0.5f);  // the silent one adds nothing
  e.run(30);
  EXPECT_FALSE(quiet.is_playing());
  e.run(1);
  EXPECT_EQ(out.renderer().voices(), 1u);  // gone from the output once its length has run out
}

TEST(AudioOutput, SyncedSoundsPlayEarlyOrLateByTheShift) {
  for (double shift : {0.05, -0.03}) {
    SCOPED_TRACE(shift);
    TestEngine e;
    OfflineAudio out(*e, stereo(), shift);
    AudioSource& s = source(e, ramp_clip(1.0));
    AudioSource& cue = source(e, level_clip(0.1, 0.125f));
    s.synced = true;
    e.run(10);
    const int64_t t = std::llround(in_frame(e, [&] {
      s.play();
      cue.play();
    }) * kRate);
    e.run(30);
    const auto l = left(out);
    if (shift > 0) {
      // Heard from the same sample, but already `shift` into the clip: the picture's time is what is heard.
      EXPECT_NEAR(l[static_cast<size_t>(t)] - 0.125f, shift, 1e-4);
    } else {
      // The cue (not synced) starts at once; the song waits.
      EXPECT_FLOAT_EQ(l[static_cast<size_t>(t)], 0.125f);
      const auto begins = static_cast<size_t>(t + std::llround(-shift * kRate));
      EXPECT_FLOAT_EQ(l[begins - 1], 0.125f);
      EXPECT_NEAR(l[begins + 480] - 0.125f, 0.01f, 1e-4);
    }
  }
}

TEST(AudioOutput, AHandOverThatComesLateStartsAtOnceWithoutCuttingTheSound) {
  AudioRenderer r(stereo());
  std::vector<float> buf(480 * 2);
  r.render(buf.data(), 480);
  auto clip = level_clip(0.1, 0.5f);
  r.submit({PlayingSound{Handle{1, 1}, clip, 0.0, 1.f, 1.f, false, false, 1, false}}, false, 100);
  r.render(buf.data(), 480);
  EXPECT_EQ(r.late(), 1);
  EXPECT_FLOAT_EQ(buf[0], 0.5f);  // from the first frame of the next block, at its start
  // The same serial again is playback going on, not a restart: the voice keeps the lag of its late start (its source
  // stands 860 frames in, the voice 480) without being put back on the playhead.
  r.submit({PlayingSound{Handle{1, 1}, clip, 860.0 / kRate, 1.f, 0.f, false, false, 1, false}}, false, 960);
  r.render(buf.data(), 480);
  EXPECT_EQ(r.late(), 1);
  EXPECT_LT(buf[2 * 100], 0.5f);  // gliding to its new level
  EXPECT_EQ(buf[2 * 479], 0.f);
  EXPECT_EQ(r.resyncs(), 0);
}

TEST(AudioSourceSerial, ChangesOnJumpsOnlyAndPausedSourcesStayListed) {
  TestEngine e;
  AudioSource& s = source(e, ramp_clip(1.0));
  struct Step {
    const char* what;
    std::function<void()> act;
    bool jumps;
  } steps[] = {
      {"play", [&] { s.play(); }, true},
      {"frames", [&] { e.run(10); }, false},
      {"pitch", [&] { s.pitch = 1.5f; }, false},
      {"pause", [&] { s.pause(); }, false},
      {"seek while paused", [&] { s.set_time(0.5f); }, true},
      {"un_pause", [&] { s.un_pause(); }, false},
      {"seek while playing", [&] { s.set_time(0.1f); }, true},
      {"play again", [&] { s.play(); }, true},
      {"play_from", [&] { s.play_from(0.3f); }, true},
      {"to the end", [&] { e.run(60); }, true},
      {"stop when stopped", [&] { s.stop(); }, false},
      {"seek when stopped", [&] { s.set_time(0.4f); }, false},
      {"new clip", [&] { s.play(); s.set_clip(ramp_clip(2.0)); }, true},
  };
  for (const Step& step : steps) {
    const uint32_t before = s.play_serial();
    step.act();
    EXPECT_EQ(s.play_serial() != before, step.jumps) << step.what;
  }
}
