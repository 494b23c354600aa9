/*
 * Turns WAV, Ogg Vorbis and JSON clip descriptions into AudioClip objects. For the two audio
 * formats, opening a file reads only its properties, and the samples are decoded later, on the
 * first load_samples call, from the path kept in the clip. Described clips have no such path: they
 * are either pure timing data or a click track whose samples are rendered at once. Decoded samples
 * are interleaved floats, samples times channels in number.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include "engine/scene_builder.h"

namespace cadence {

namespace {

// The top byte is made unsigned before the shift, because shifting it as an int could run into the
// sign bit.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A name no longer than the extension is kept whole, so a file called just ".wav" does not end up
// with an empty name.
std::string stem_of(const std::filesystem::path& file, const std::string& ext) {
  std::string n = file.filename().string();
  return n.size() > ext.size() ? n.substr(0, n.size() - ext.size()) : n;
}

// One sample of the data chunk as a value in -1..1.
float wav_sample(const unsigned char* p, int bits, bool is_float) {
  // read_wav lets through only 32 and 64 bits for float samples, so anything that is not 32 is
  // read as a double.
  if (is_float) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    case 8: return (int(p[0]) - 128) / 128.f;  // 8-bit WAV is unsigned
    // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
    case 16: return static_cast<int16_t>(le16(p)) / 32768.f;
    case 24: {
      // The three bytes go into the upper part of the word so that their sign bit becomes the
      // word's sign bit. Bytes 00 00 40 give 0x40000000, which divided by 2^31 is 0.5; bytes 00 00
      // 80 give -1.
      const int32_t v = static_cast<int32_t>((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24));
      return static_cast<float>(v / 2147483648.0);
    }
    default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

// Walks the chunks up to the data chunk, noting where the samples lie and how they are laid out,
// and checks what decode_wav later relies on: a supported sample width, a non-zero block size and
// a data range inside the file.
std::shared_ptr<AudioClip> read_wav(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  auto fail = [&](const std::string& what) {
    error = file.string() + ": " + what;
    return nullptr;
  };
  if (!in) return fail("cannot be read");
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return fail("not a RIFF/WAVE file");
  auto clip = std::make_shared<AudioClip>();
  clip->file = file;
  clip->name = stem_of(file, ".wav");
  bool have_fmt = false, have_data = false;
  int format = 0, block_align = 0;
  // Chunks follow one another; only the format and the data are read.
  while (!have_data) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
    const std::string id(reinterpret_cast<char*>(ch), 4);
    const uint32_t size = le32(ch + 4);
    const auto at = static_cast<uint64_t>(in.tellg());
    if (id == "fmt ") {
      // The fields read below reach up to byte 15, so a shorter chunk would be read past its end.
      if (size < 16) return fail("fmt chunk too short");
      std::vector<unsigned char> f(size);
      if (!in.read(reinterpret_cast<char*>(f.data()), size)) return fail("fmt chunk cut short");
      format = le16(&f[0]);
      clip->channels = le16(&f[2]);
      clip->frequency = static_cast<int>(le32(&f[4]));
      block_align = le16(&f[12]);
      clip->bits_per_sample = le16(&f[14]);
      // The sub-format word occupies bytes 24 and 25, hence the minimum of 26.
      if (format == 0xFFFE && size >= 26) format = le16(&f[24]);  // extensible: the sub-format's first word
      have_fmt = true;
    } else if (id == "data") {
      clip->data_offset = at;
      clip->data_size = size;
      have_data = true;
      // The walk ends at the data chunk, so the format chunk has to come before it; otherwise the
      // file is refused for having none.
      break;
    }
    // Chunks are padded to an even size.
    in.seekg(static_cast<std::streamoff>(at + size + (size & 1)));
  }
  if (!have_fmt) return fail("no fmt chunk");
  if (!have_data) return fail("no data chunk");
  if (format != 1 && format != 3) return fail("sample format " + std::to_string(format) + " is neither PCM nor float");
  // block_align divides the data size below and the frequency divides the sample count, so neither
  // may be zero.
  if (clip->channels <= 0 || clip->frequency <= 0 || block_align <= 0) return fail("bad format values");
  clip->float_samples = format == 3;
  const int bits = clip->bits_per_sample;
  const bool known = clip->float_samples ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!known) return fail("bits_per_sample: " + std::to_string(bits) + " is not supported");
  const int bytes = bits / 8;
  // A block larger than its samples need is accepted; decode_wav steps by block_align and skips
  // the extra bytes.
  if (block_align < bytes * clip->channels) return fail("block_align: too small for the channels and bits");
  clip->block_align = block_align;
  // A sample here is one block covering all channels. The division drops an incomplete last block:
  // 10 bytes with blocks of 4 give 2 samples.
  clip->samples = static_cast<int64_t>(clip->data_size / static_cast<uint64_t>(block_align));
  clip->length = static_cast<float>(double(clip->samples) / clip->frequency);

  std::error_code ec;
  const uint64_t file_size = std::filesystem::file_size(file, ec);
  // If the file size cannot be had this check is skipped, and decode_wav reports the shortage when
  // its read fails.
  if (!ec && clip->data_offset + clip->data_size > file_size)
    return fail("data chunk cut short: " + std::to_string(file_size - clip->data_offset) + " of " +
                std::to_string(clip->data_size) + " bytes");
  return clip;
}

// Opens an Ogg Vorbis file for decoding; the decoder owns the file on success and closes it in ov_clear.
bool open_ogg(const std::filesystem::path& file, OggVorbis_File& vf, std::string& error) {
  FILE* f = std::fopen(file.string().c_str(), "rb");
  if (!f) {
    error = file.string() + ": cannot be read";
    return false;
  }
  if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    // vorbisfile does not take over the file when opening fails, so it has to be closed here.
    std::fclose(f);
    error = file.string() + ": not an Ogg Vorbis stream";
    return false;
  }
  return true;
}

// Clears the decoder on each way out of a function. It may only be created after open_ogg has
// succeeded.
struct OggCloser {
  OggVorbis_File* vf;
  ~OggCloser() { ov_clear(vf); }
};

std::shared_ptr<AudioClip> read_ogg(const std::filesystem::path& file, std::string& error) {
  OggVorbis_File vf;
  if (!open_ogg(file, vf, error)) return nullptr;
  OggCloser closer{&vf};
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    error = file.string() + ": bad stream header";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->file = file;
  clip->name = stem_of(file, ".ogg");
  clip->channels = info->channels;
  clip->frequency = static_cast<int>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  // ov_pcm_total returns a negative code when the length cannot be determined; the clip then
  // counts as having 0 samples.
  clip->samples = total > 0 ? static_cast<int64_t>(total) : 0;
  clip->length = static_cast<float>(double(clip->samples) / clip->frequency);
  return clip;
}

bool decode_wav(const AudioClip& clip, std::vector<float>& pcm, std::string& error) {
  std::ifstream in(clip.file, std::ios::binary);
  std::vector<unsigned char> data(clip.data_size);
  in.seekg(static_cast<std::streamoff>(clip.data_offset));
  if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    error = clip.file.string() + ": data chunk cut short";
    return false;
  }
  // Byte offset of one value: block index times block size plus channel times this width. In
  // 16-bit stereo with blocks of 4, channel 1 of block 3 starts at 3 * 4 + 1 * 2 = 14.
  const int bytes = clip.bits_per_sample / 8;
  const auto block = static_cast<size_t>(clip.block_align);
  pcm.resize(static_cast<size_t>(clip.samples) * clip.channels);
  size_t k = 0;
  for (int64_t i = 0; i < clip.samples; ++i)
    for (int c = 0; c < clip.channels; ++c)
      pcm[k++] = wav_sample(&data[static_cast<size_t>(i) * block + static_cast<size_t>(c) * bytes],
                            clip.bits_per_sample, clip.float_samples);
  return true;
}

// Decodes the stream piece by piece, turning vorbisfile's separate channel planes into interleaved
// samples. The result is fitted to the clip's sample count, so length and samples stay true
// whatever the stream delivers.
bool decode_ogg(const AudioClip& clip, std::vector<float>& pcm, std::string& error) {
  OggVorbis_File vf;
  if (!open_ogg(clip.file, vf, error)) return false;
  OggCloser closer{&vf};
  pcm.reserve(static_cast<size_t>(clip.samples) * clip.channels);
  for (;;) {
    float** planes = nullptr;
    int section = 0;
    // The result counts samples per channel, at most 4096 here; 0 is the end of the stream and
    // negative values are errors.
    const long n = ov_read_float(&vf, &planes, 4096, &section);
    if (n == 0) break;
    if (n == OV_HOLE) continue;  // a gap in the stream (damage or a cut): decoding goes on after it
    if (n < 0) {
      error = clip.file.string() + ": damaged stream (error " + std::to_string(n) + " after " +
              std::to_string(pcm.size() / clip.channels) + " samples)";
      return false;
    }
    // An Ogg file can chain several streams, each with its own header. The section tells which one
    // this piece came from, and a differing layout would not fit the interleaving already begun.
    const vorbis_info* now = ov_info(&vf, section);
    if (!now || now->channels != clip.channels || now->rate != clip.frequency) {
      error = clip.file.string() + ": the stream changes its channels or rate part-way, which is not supported";
      return false;
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < clip.channels; ++c) pcm.push_back(planes[c][i]);
  }
  // The header's count is what the clip promised: a shorter stream is padded with silence, a longer one cut.
  pcm.resize(static_cast<size_t>(clip.samples) * clip.channels, 0.f);
  return true;
}

std::shared_ptr<AudioClip> read_description(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  auto fail = [&](const std::string& what) {
    error = file.string() + ": " + what;
    return nullptr;
  };
  if (!j.is_object() || !j.contains("length")) return fail("a described clip is an object with a \"length\"");
  // The clip's file stays unset, which tells load_samples that there is nothing to decode.
  auto clip = std::make_shared<AudioClip>();
  clip->name = stem_of(file, ".clip.json");
  const nlohmann::json* clicks = nullptr;
  for (const auto& [key, value] : j.items()) {
    if (key == "length") {
      if (!value.is_number() || value.get<double>() < 0) return fail("length: expected seconds, 0 or more");
      clip->length = value.get<float>();
    } else if (key == "frequency" || key == "channels") {
      if (!value.is_number_integer() || value.get<int>() <= 0) return fail(key + ": expected a whole number above 0");
      (key == "frequency" ? clip->frequency : clip->channels) = value.get<int>();
    } else if (key == "clicks") {
      // Only remembered for now: the click track needs the frequency and channels, and the keys
      // come in sorted order, with "clicks" ahead of "frequency". The pointer stays valid because
      // j outlives its use.
      clicks = &value;
    } else {
      return fail(key + ": unknown key (a described clip has length, frequency, channels, clicks)");
    }
  }
  if (clip->frequency > 0) clip->samples = std::llround(double(clip->length) * clip->frequency);
  if (clicks) {
    if (!clicks->is_object()) return fail("clicks: expected an object");
    if (clip->frequency <= 0) return fail("clicks: a click track needs the clip's \"frequency\"");
    if (clip->channels > 1) return fail("channels: a click track is mono");
    ClickTrack t;
    struct Field {
      const char* key;
      double* out;
      bool required;
      double low, high;
    };
    // Read as a double because the table below writes through double pointers; it is cut to a
    // whole number afterwards, so 4.7 becomes 4.
    double bar = 0;
    // Each row gives a key, where its value goes, whether it must be present, and the lowest and
    // highest value accepted. A new setting needs a row here and a mention in the unknown-key
    // message.
    const Field fields[] = {{"bpm", &t.bpm, false, 1, 1000},          {"hz", &t.hz, true, 20, 20000},
                            {"accent_hz", &t.accent_hz, false, 20, 20000}, {"bar", &bar, false, 1, 64},
                            {"decay", &t.decay, true, 1e-4, 10},      {"level", &t.level, true, 0, 1}};
    for (const auto& [key, value] : clicks->items()) {
      const Field* f = nullptr;
      for (const Field& each : fields)
        if (key == each.key) f = &each;
      if (!f) return fail("clicks." + key + ": unknown key (a click track has bpm, hz, accent_hz, bar, decay, level)");
      if (!value.is_number() || value.get<double>() < f->low || value.get<double>() > f->high)
        return fail("clicks." + key + ": expected a number from " + nlohmann::json(f->low).dump() + " to " +
                    nlohmann::json(f->high).dump());
      *f->out = value.get<double>();
    }
    for (const Field& f : fields)
      if (f.required && !clicks->contains(f.key)) return fail(std::string("clicks.") + f.key + ": missing");
    if (clicks->contains("accent_hz") != clicks->contains("bar"))
      return fail("clicks: accent_hz and bar go together (the accent falls on the first beat of each bar)");
    t.bar = static_cast<int>(bar);
    clip->channels = 1;
    // Needs the clip's length, frequency and single channel to be in place already, as it sizes
    // and fills the sample buffer from them.
    t.render(*clip);
    clip->clicks = t;
  }
  return clip;
}

}  // namespace

// Mixes decaying cosine clicks into a silent mono buffer, one per beat, until the next beat would
// start at or beyond the clip's end. It replaces any samples the clip had and recomputes their
// count from length and frequency.
void ClickTrack::render(AudioClip& clip) const {
  const int rate = clip.frequency;
  clip.samples = std::llround(double(clip.length) * rate);
  clip.pcm.assign(static_cast<size_t>(clip.samples), 0.f);
  // A click rings for five decay times, by then below 1 % of its level.
  const auto ring = static_cast<int64_t>(decay * 5 * rate);
  // A bpm of 0 means a single click at the start: the period is then 0 and the loop below stops at
  // beat 1. At 120 bpm the period is 0.5 s.
  const double period = bpm > 0 ? 60.0 / bpm : 0;
  for (int64_t beat = 0;; ++beat) {
    // Computed from the beat number and not by adding up rounded periods, so rounding never
    // accumulates. At 120 bpm and 48000 Hz the beats fall on samples 0, 24000, 48000 and so on.
    const auto at = static_cast<int64_t>(std::llround(beat * period * rate));
    if (at >= clip.samples || (beat > 0 && period <= 0)) break;
    // With bar = 4, beats 0, 4 and 8 get the accent pitch. The test for bar > 0 comes first
    // because it guards the remainder against division by zero.
    const double pitch = bar > 0 && accent_hz > 0 && beat % bar == 0 ? accent_hz : hz;
    // A cosine starts at its peak: the click's first sample is its loudest, so its onset is exact.
    for (int64_t i = 0; i < ring && at + i < clip.samples; ++i) {
      const double t = double(i) / rate;
      // Added, not assigned, because a click may still ring when the next begins: a decay of 0.2 s
      // rings for 1 s, twice the period at 120 bpm. Overlapping clicks can therefore sum to more
      // than level.
      clip.pcm[static_cast<size_t>(at + i)] +=
          static_cast<float>(level * std::exp(-t / decay) * std::cos(2 * std::numbers::pi * pitch * t));
    }
  }
}

// Chooses the reader by the end of the file name, with case counting; any name that ends in
// neither audio extension is read as a JSON description.
std::shared_ptr<AudioClip> AudioClip::from_file(const std::filesystem::path& file, std::string& error) {
  const std::string n = file.filename().string();
  if (n.ends_with(".wav")) return read_wav(file, error);
  if (n.ends_with(".ogg")) return read_ogg(file, error);
  return read_description(file, error);
}

// Decodes the file at most once. A clip without a file, or one that already has samples, is left
// alone. A failure is reported only to the call that made the attempt: pcm stays empty, and later
// calls return at once without touching error.
void AudioClip::load_samples(std::string* error) const {
  if (samples_tried_ || file.empty() || !pcm.empty()) return;
  samples_tried_ = true;
  // Decoding goes into a local buffer, so a stream that fails half-way leaves no partial samples
  // in the clip.
  std::vector<float> decoded;
  std::string why;
  const bool ok =
      file.filename().string().ends_with(".ogg") ? decode_ogg(*this, decoded, why) : decode_wav(*this, decoded, why);
  if (ok)
    pcm = std::move(decoded);
  else if (error)
    *error = why;
}

// Builds a clip from bare numbers, with neither file nor samples, so load_samples does nothing for
// it. The sample count is derived only when a frequency is known: 0.5 s at 44100 Hz gives 22050.
std::shared_ptr<AudioClip> AudioClip::described(std::string name, float length, int frequency, int channels) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->length = length;
  c->frequency = frequency;
  c->channels = channels;
  if (frequency > 0) c->samples = std::llround(double(length) * frequency);
  return c;
}

}  // namespace cadence
