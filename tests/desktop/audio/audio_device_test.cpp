// The sound card through SDL's disk driver: what the game plays lands in the written samples where its clock says,
// and without a device the game runs silent with one log line. The disk driver paces itself with its own sleeps,
// so every position here is measured in the samples it wrote, never on the wall clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "test_engine.h"

using namespace cadence;
using cadence::desktop::AudioDevice;
using cadence::desktop::read_output_settings;
using cadence::testing::TestEngine;

namespace {

// Starts its sounds in the update of a chosen frame and notes the game's time and the card's frame then.
class Starter : public Component {
 public:
  static void reflect(Reflect<Starter>& r) { r.name("TestStarter"); }
  AudioDevice* device = nullptr;
  AudioSource* cue = nullptr;
  AudioSource* song = nullptr;
  int at_frame = 0, frames = 0;
  int64_t card_frame = -1;
  void update() override {
    if (++frames != at_frame) return;
    card_frame = device->output().clock().frame();
    cue->play();
    song->play();
  }
};

Resource<AudioClip> level_clip(double seconds, float level) {
  auto c = AudioClip::described("level", static_cast<float>(seconds), 48000, 1);
  c->pcm.assign(static_cast<size_t>(c->samples), level);
  return Resource<AudioClip>(c, "Test/level");
}
Resource<AudioClip> ramp_clip(double seconds) {
  auto c = AudioClip::described("ramp", static_cast<float>(seconds), 48000, 1);
  c->pcm.resize(static_cast<size_t>(c->samples));
  for (size_t i = 0; i < c->pcm.size(); ++i) c->pcm[i] = static_cast<float>(double(i) / c->pcm.size());
  return Resource<AudioClip>(c, "Test/ramp");
}

struct DiskDriver {
  std::filesystem::path file;
  DiskDriver() {
    file = std::filesystem::path(::testing::TempDir()) / ("disk-audio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~DiskDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(file);
  }
  // The left channel of what the card was given.
  std::vector<float> left() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> all;
    float frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) all.push_back(frame[0]);
    return all;
  }
};

}  // namespace

TEST(AudioDevice, SoundsLandInTheWrittenSamplesWhereTheClockPlacesThem) {
  DiskDriver disk;
  // A lead of six blocks (64 ms): room for a busy test machine to be late with a frame without a sound coming late.
  const auto content = disk.file.parent_path() / ("disk-audio-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(content);
  std::ofstream(content / "audio.json") << R"({"frequency": 48000, "buffer_frames": 512, "lead_buffers": 6})";
  TestEngine e(content);
  auto device = AudioDevice::open(*e);
  ASSERT_TRUE(device) << (e.log().texts().empty() ? "" : e.log().texts().back());
  auto& o = e->create_object("Sounds");
  auto& cue = o.add_component<AudioSource>();
  auto& song = e->create_object("Song").add_component<AudioSource>();
  cue.play_on_awake = song.play_on_awake = false;
  cue.set_clip(level_clip(0.05, 0.25f));
  song.set_clip(ramp_clip(2.0));
  song.synced = true;
  auto& starter = o.add_component<Starter>();
  starter.device = device.get();
  starter.cue = &cue;
  starter.song = &song;
  starter.at_frame = 20;
  e->time().set_target_frame_rate(60);
  RealtimeDriver driver(*e);
  device->drive(driver);
  driver.before_frame = [&] { return starter.frames < 45; };
  driver.run(5.0);
  const int64_t lead = device->output().lead_frames();
  const double latency = device->output().latency();
  const int rate = device->output().settings().rate;
  ASSERT_GE(starter.card_frame, 0) << "the clock never locked to the card";
  EXPECT_EQ(device->output().renderer().late(), 0);
  device->stop();  // the card stops and the file is complete
  std::filesystem::remove_all(content);

  const auto l = disk.left();
  // SDL writes silent blocks of its own while the device is still held paused after opening; they come before
  // the first block the game gave it, and the game's count starts after them.
  const auto before = static_cast<int64_t>(l.size()) - device->output().renderer().rendered();
  ASSERT_GE(before, 0);
  EXPECT_EQ(before % device->output().settings().buffer_frames, 0);
  int64_t onset = -1;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] != 0) {
      onset = static_cast<int64_t>(i);
      break;
    }
  ASSERT_GE(onset, 0) << "nothing was heard in " << l.size() << " samples";
  // The cue is heard from the card's frame of the game's time plus the lead: within a millisecond of it.
  EXPECT_NEAR(double(onset - before), double(starter.card_frame + lead), rate / 1000.0);
  // The synced song at the same sample stands the output latency into its clip, so what is heard when the picture
  // shows its start is its start.
  EXPECT_NEAR(l[static_cast<size_t>(onset) + 10] - 0.25f, (latency + 10.0 / rate) / 2.0, 1e-3);
}

TEST(AudioDevice, WithoutADeviceTheGameRunsSilentWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TestEngine e;
  auto device = AudioDevice::open(*e);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(device);
  EXPECT_EQ(e.log().count(LogLevel::Warning), 1);
  ASSERT_FALSE(e.log().texts().empty());
  EXPECT_NE(e.log().texts().back().find("playing silent"), std::string::npos);
  EXPECT_FALSE(e->hooks.sound_out);  // nothing takes the frames' sounds
  e.run(3);
}

TEST(AudioDevice, OutputSettingsNameTheBadField) {
  const auto file = std::filesystem::path(::testing::TempDir()) / ("audio-" + std::to_string(::getpid()) + ".json");
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {{R"({"frequency": 100})", "frequency: expected a whole number from 8000"},
               {R"({"stall_seconds": "soon"})", "stall_seconds: expected seconds"},
               {R"({"volume": 1})", "volume: unknown key"},
               {R"({"buffer_frames": 256.5})", "buffer_frames"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::ofstream(file) << c.json;
    SoundOutput::Settings s;
    std::string error;
    EXPECT_FALSE(read_output_settings(file, s, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(file.filename().string()), std::string::npos) << error;
    EXPECT_EQ(s.rate, 48000);  // untouched
  }
  std::ofstream(file) << R"({"notes": ["x"], "frequency": 44100, "lead_buffers": 3})";
  SoundOutput::Settings s;
  std::string error;
  EXPECT_TRUE(read_output_settings(file, s, error)) << error;
  EXPECT_EQ(s.rate, 44100);
  EXPECT_EQ(s.lead_buffers, 3);
  std::filesystem::remove(file);
}
