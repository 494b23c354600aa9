// Audio clips decoded from WAV and Ogg Vorbis files, and click tracks generated from a description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include <vorbis/vorbisenc.h>

#include "engine/audio/audio_clip.h"
#include "engine/resources.h"

using namespace cadence;

namespace {

// Writes small audio files and JSON descriptions into a scratch folder, loads them as AudioClip
// objects and compares the samples with the values that went in. Recorded files are read in two
// steps: loading takes the header, and load_samples then fills pcm with interleaved floats. Click
// tracks have their samples as soon as they are loaded. Refused files must give no clip and an
// error text that says what was wrong.
class ClipFiles : public ::testing::Test {
 protected:
  // Tests reuse fixed file names such as "t.wav", so the process id in the folder name keeps
  // parallel runs from overwriting each other.
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;

  // A WAV file of `format` (1 PCM, 3 float) holding `values` (interleaved), `data_bytes` overriding the data size.
  void write_wav(const std::string& name, int format, int bits, int channels, int rate, const std::vector<double>& values,
                 int64_t data_bytes = -1) {
    std::ofstream w(dir_ / name, std::ios::binary);
    // Copies the number's bytes as they lie in memory, which is the order WAV wants on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    // Whole bytes only: 12 bits gives 1 byte per sample, which is enough for a file that is to be
    // refused for its bit depth.
    const int bytes = bits / 8;
    const auto size = static_cast<uint32_t>(values.size() * bytes);
    w.write("RIFF", 4);
    // Counts everything after this field: 4 for "WAVE", 8 + 16 for the format chunk, 8 for the
    // data header, then the samples. Six 16-bit values take 12 bytes, so the field holds 48.
    u32(4 + 8 + 16 + 8 + size);
    w.write("WAVE", 4);
    w.write("fmt ", 4);
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bytes));
    u16(static_cast<uint16_t>(channels * bytes));
    u16(static_cast<uint16_t>(bits));
    w.write("data", 4);
    // Only this field follows data_bytes; the samples written stay the same, which is how a file
    // cut short is made.
    u32(data_bytes >= 0 ? static_cast<uint32_t>(data_bytes) : size);
    for (double v : values) {
      if (format == 3 && bits == 32) {
        float f = static_cast<float>(v);
        w.write(reinterpret_cast<const char*>(&f), 4);
      } else if (format == 3) {
        w.write(reinterpret_cast<const char*>(&v), 8);
      } else if (bits == 8) {
        // WAV stores 8-bit samples unsigned with silence at 128: -1 becomes 0 and 0.5 becomes 192.
        // A value of 1 would be 256 and wrap round to 0, so callers stay below it.
        w.put(static_cast<char>(static_cast<uint8_t>(std::lround(v * 128 + 128))));
      } else {
        // Full scale is 2^(bits - 1), so at 16 bits 0.5 becomes 16384 and -1 becomes -32768.
        const auto i = static_cast<int64_t>(std::llround(v * std::pow(2.0, bits - 1)));
        // Writes the low byte first, one at a time, because 24-bit samples have no integer type of
        // their own. There 0.5 is 0x400000 and goes out as 00 00 40.
        for (int b = 0; b < bytes; ++b) w.put(static_cast<char>((i >> (8 * b)) & 0xFF));
      }
    }
  }

  // An Ogg Vorbis file of a sine at `hz`, `seconds` long, in every channel.
  void write_ogg(const std::string& name, int channels, int rate, double hz, double seconds) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    ASSERT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.5f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number only tells streams in one file apart; with a single stream any number
    // does.
    ogg_stream_init(&os, 7);
    std::ofstream w(dir_ / name, std::ios::binary);
    ogg_page og;
    ogg_packet op;
    auto write_page = [&] {
      w.write(reinterpret_cast<const char*>(og.header), og.header_len);
      w.write(reinterpret_cast<const char*>(og.body), og.body_len);
    };
    ogg_packet h1, h2, h3;
    // The three header packets must come before any audio, and the flush loop below closes their
    // last page so that the audio starts on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) write_page();
    const auto total = static_cast<long>(seconds * rate);
    long done = 0;
    // Feeds blocks of up to 1024 frames until the encoder marks its last page. For 1.5 s at 44100
    // Hz that is 66150 frames: 64 full blocks and one of 614, after which n is 0.
    for (bool end = false; !end;) {
      const long n = std::min<long>(1024, total - done);
      if (n > 0) {
        // The encoder lends one array per channel, not interleaved. Counting the sine from done +
        // i keeps its phase unbroken from block to block.
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (long i = 0; i < n; ++i)
          for (int c = 0; c < channels; ++c)
            buf[c][i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * double(done + i) / rate));
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        done += n;
      } else {
        // Writing 0 frames tells the encoder that the input is over; without it no page would
        // carry the end mark and the loop would not finish.
        vorbis_analysis_wrote(&vd, 0);
      }
      // The encoder gathers input before it releases a block, so one round may yield several
      // packets or none, and a page comes out only once enough packets fill it.
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
          ogg_stream_packetin(&os, &op);
          while (ogg_stream_pageout(&os, &og)) {
            write_page();
            if (ogg_page_eos(&og)) end = true;
          }
        }
      }
    }
    // The info structure goes last, since the encoder state set up from it still refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }

  std::shared_ptr<AudioClip> load(const std::string& name, std::string& error) {
    return AudioClip::from_file(dir_ / name, error);
  }
};

}  // namespace

TEST_F(ClipFiles, WaveFilesDecodeEverySampleFormat) {
  // Includes -1, the lowest value integer formats can hold, but not 1, which lies one step beyond
  // their range.
  const std::vector<double> values = {0, 0.5, -0.5, 0.25, -1, 0.75};  // three stereo frames
  // The 8-bit and 16-bit tolerances are one step of the format; the finer formats are held to
  // about what a float can carry.
  struct Case {
    int format, bits;
    double tolerance;
  } cases[] = {{1, 8, 1.0 / 128}, {1, 16, 1.0 / 32768}, {1, 24, 1e-6}, {1, 32, 1e-7}, {3, 32, 1e-7}, {3, 64, 1e-7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "format " << c.format << ", " << c.bits << " bits");
    write_wav("t.wav", c.format, c.bits, 2, 8000, values);
    std::string error;
    auto clip = load("t.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->pcm.empty());  // the header only, until a sound output wants the samples
    clip->load_samples(&error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 8000);
    // Counts frames, not single values: six values in two channels make 3.
    EXPECT_EQ(clip->samples, 3);
    ASSERT_EQ(clip->pcm.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(clip->pcm[i], values[i], c.tolerance) << i;
  }
}

// In the first case two 16-bit samples make 4 bytes while the header claims 400, and both numbers
// must appear in the message.
TEST_F(ClipFiles, DamagedFilesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<void()> write;
    const char* says;
  } cases[] = {
      {"data cut short", [&] { write_wav("t.wav", 1, 16, 1, 8000, {0.1, 0.2}, 400); }, "data chunk cut short: 4 of 400"},
      {"12-bit", [&] { write_wav("t.wav", 1, 12, 1, 8000, {0.1, 0.2}); }, "bits_per_sample: 12"},
      {"A-law", [&] { write_wav("t.wav", 6, 8, 1, 8000, {0.1}); }, "sample format 6"},
      {"not Ogg", [&] { std::ofstream(dir_ / "t.ogg") << "OggS but not really a stream"; }, "not an Ogg Vorbis stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names are cleared because the choice below goes by which file exists; a leftover
    // "t.ogg" would be loaded in place of the new WAV.
    std::filesystem::remove(dir_ / "t.wav");
    std::filesystem::remove(dir_ / "t.ogg");
    c.write();
    std::string error;
    const bool ogg = std::filesystem::exists(dir_ / "t.ogg");
    EXPECT_FALSE(load(ogg ? "t.ogg" : "t.wav", error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(ogg ? "t.ogg" : "t.wav"), std::string::npos) << error;  // names the file
  }
}

TEST_F(ClipFiles, OggVorbisDecodesToItsLengthAndPitch) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    write_ogg("tone.ogg", channels, 44100, 441, 1.5);
    std::string error;
    auto clip = load("tone.ogg", error);
    ASSERT_TRUE(clip) << error;
    clip->load_samples(&error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(clip->channels, channels);
    EXPECT_EQ(clip->frequency, 44100);
    // Allows for a small difference: 1e-3 s is about 44 frames at this rate.
    EXPECT_NEAR(clip->length, 1.5, 1e-3);
    ASSERT_EQ(clip->pcm.size(), static_cast<size_t>(clip->samples) * channels);
    // 441 Hz: 441 rising zero crossings in a second, counted away from the ends, where the codec has settled.
    int crossings = 0;
    float peak = 0;
    // Starts 0.25 s in and covers exactly one second, ending at 1.25 s of 1.5 s, so reading frame
    // i + 1 stays inside the clip.
    for (int64_t i = 11025; i < 11025 + 44100; ++i) {
      // Looks at the first channel only; multiplying by the channel count steps over the others.
      const float a = clip->pcm[static_cast<size_t>(i) * channels], b = clip->pcm[static_cast<size_t>(i + 1) * channels];
      crossings += a < 0 && b >= 0;
      peak = std::max(peak, std::abs(a));
    }
    EXPECT_NEAR(crossings, 441, 2);
    EXPECT_NEAR(peak, 0.5f, 0.05f);
  }
  // Through the resources, by path without the ending.
  Resources res(dir_);
  std::string error;
  EXPECT_TRUE(res.load<AudioClip>("tone", &error)) << error;
}

TEST_F(ClipFiles, ClickTracksClickOnTheBeatWithAnAccentedBarStart) {
  // The temporary stream closes at the end of the statement, so the whole description is on disk
  // before it is loaded.
  std::ofstream(dir_ / "beat.clip.json")
      << R"({"length": 2.1, "frequency": 8000,
             "clicks": {"bpm": 120, "hz": 1000, "accent_hz": 2000, "bar": 4, "decay": 0.01, "level": 0.5}})";
  std::string error;
  auto clip = load("beat.clip.json", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 1);
  // 2.1 s at 8000 Hz.
  EXPECT_EQ(clip->samples, 16800);
  ASSERT_EQ(clip->pcm.size(), 16800u);
  // A click at 0, 0.5, 1, 1.5 and 2 s: loudest on its first sample, faded to almost nothing before the next.
  for (int beat = 0; beat < 5; ++beat) {
    SCOPED_TRACE(beat);
    // At 120 beats a minute a beat lasts 0.5 s, or 4000 samples.
    const size_t at = static_cast<size_t>(beat) * 4000;
    EXPECT_FLOAT_EQ(clip->pcm[at], 0.5f);
    if (at > 0) {
      EXPECT_LT(std::abs(clip->pcm[at - 1]), 0.01f);
    }
    // The accent (first of a bar: beat 0 and 4) at 2000 Hz is a half-period (2 samples) from its trough.
    const float two_on = clip->pcm[at + 2];
    // Two samples at 8000 Hz are 0.25 ms. That is half a period at 2000 Hz, so the accent stands
    // near -0.49 after a little decay, but a quarter period at 1000 Hz, where the plain click
    // crosses zero.
    if (beat % 4 == 0)
      EXPECT_LT(two_on, -0.4f);
    else
      EXPECT_NEAR(two_on, 0.5f * std::exp(-2.0 / 8000 / 0.01) * std::cos(std::numbers::pi / 2), 1e-4);
  }
  // Without a tempo: one click, at the start.
  std::ofstream(dir_ / "cue.clip.json") << R"({"length": 0.2, "frequency": 8000,
                                                "clicks": {"hz": 1000, "decay": 0.005, "level": 1}})";
  auto cue = load("cue.clip.json", error);
  ASSERT_TRUE(cue) << error;
  EXPECT_FLOAT_EQ(cue->pcm[0], 1.f);
  // Sample 1000 is 0.125 s in, 25 decay times after the click. The fading curve alone would still
  // be slightly above zero there, so the exact 0 shows that the click is cut off at some point.
  EXPECT_EQ(cue->pcm[1000], 0.f);
  // A plain description stays silent, with no samples.
  std::ofstream(dir_ / "song.clip.json") << R"({"length": 82})";
  auto song = load("song.clip.json", error);
  ASSERT_TRUE(song) << error;
  // The length still counts without sound, so such a clip can take up its time in silence.
  EXPECT_FALSE(song->has_sound());
  EXPECT_FLOAT_EQ(song->length, 82);
}

// Each row breaks one rule: no sample rate, no pitch, a level of 2, a bar without its accent
// pitch, a key nobody knows, and two channels where clicks are mono.
TEST_F(ClipFiles, ABadClickTrackNamesItsField) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"length": 1, "clicks": {"hz": 1000, "decay": 0.01, "level": 1}})", "needs the clip's \"frequency\""},
      {R"({"length": 1, "frequency": 8000, "clicks": {"decay": 0.01, "level": 1}})", "clicks.hz: missing"},
      {R"({"length": 1, "frequency": 8000, "clicks": {"hz": 1000, "decay": 0.01, "level": 2}})", "clicks.level"},
      {R"({"length": 1, "frequency": 8000, "clicks": {"hz": 1000, "decay": 0.01, "level": 1, "bar": 4}})",
       "accent_hz and bar go together"},
      {R"({"length": 1, "frequency": 8000, "clicks": {"hz": 1000, "decay": 0.01, "level": 1, "swing": 1}})",
       "clicks.swing: unknown key"},
      {R"({"length": 1, "frequency": 8000, "channels": 2, "clicks": {"hz": 1, "decay": 0.01, "level": 1}})",
       "mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::ofstream(dir_ / "bad.clip.json") << c.json;
    std::string error;
    EXPECT_FALSE(load("bad.clip.json", error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}
