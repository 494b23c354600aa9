#include "engine/audio/audio_clip.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene_builder.h"

namespace cadence {

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::string stem_of(const std::filesystem::path& file, const std::string& ext) {
  std::string n = file.filename().string();
  return n.size() > ext.size() ? n.substr(0, n.size() - ext.size()) : n;
}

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
  // Chunks follow one another; only the format and the data's place are read, the samples are left on disk.
  while (!have_data) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
    const std::string id(reinterpret_cast<char*>(ch), 4);
    const uint32_t size = le32(ch + 4);
    const auto at = static_cast<uint64_t>(in.tellg());
    if (id == "fmt ") {
      if (size < 16) return fail("fmt chunk too short");
      std::vector<unsigned char> f(size);
      if (!in.read(reinterpret_cast<char*>(f.data()), size)) return fail("fmt chunk cut short");
      format = le16(&f[0]);
      clip->channels = le16(&f[2]);
      clip->frequency = static_cast<int>(le32(&f[4]));
      block_align = le16(&f[12]);
      clip->bits_per_sample = le16(&f[14]);
      if (format == 0xFFFE && size >= 26) format = le16(&f[24]);  // extensible: the sub-format's first word
      have_fmt = true;
    } else if (id == "data") {
      clip->data_offset = at;
      clip->data_size = size;
      have_data = true;
    }
    // Chunks are padded to an even size.
    in.seekg(static_cast<std::streamoff>(at + size + (size & 1)));
  }
  if (!have_fmt) return fail("no fmt chunk");
  if (!have_data) return fail("no data chunk");
  if (format != 1 && format != 3) return fail("sample format " + std::to_string(format) + " is neither PCM nor float");
  if (clip->channels <= 0 || clip->frequency <= 0 || block_align <= 0) return fail("bad format values");
  clip->float_samples = format == 3;
  clip->samples = static_cast<int64_t>(clip->data_size / static_cast<uint64_t>(block_align));
  clip->length = static_cast<float>(double(clip->samples) / clip->frequency);
  return clip;
}

std::shared_ptr<AudioClip> read_description(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  auto fail = [&](const std::string& what) {
    error = file.string() + ": " + what;
    return nullptr;
  };
  if (!j.is_object() || !j.contains("length")) return fail("a described clip is an object with a \"length\"");
  auto clip = std::make_shared<AudioClip>();
  clip->name = stem_of(file, ".clip.json");
  for (const auto& [key, value] : j.items()) {
    if (key == "length") {
      if (!value.is_number() || value.get<double>() < 0) return fail("length: expected seconds, 0 or more");
      clip->length = value.get<float>();
    } else if (key == "frequency" || key == "channels") {
      if (!value.is_number_integer() || value.get<int>() <= 0) return fail(key + ": expected a whole number above 0");
      (key == "frequency" ? clip->frequency : clip->channels) = value.get<int>();
    } else {
      return fail(key + ": unknown key (a described clip has length, frequency, channels)");
    }
  }
  if (clip->frequency > 0) clip->samples = static_cast<int64_t>(double(clip->length) * clip->frequency);
  return clip;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::from_file(const std::filesystem::path& file, std::string& error) {
  return file.filename().string().ends_with(".wav") ? read_wav(file, error) : read_description(file, error);
}

std::shared_ptr<AudioClip> AudioClip::described(std::string name, float length, int frequency, int channels) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->length = length;
  c->frequency = frequency;
  c->channels = channels;
  if (frequency > 0) c->samples = static_cast<int64_t>(double(length) * frequency);
  return c;
}

}  // namespace cadence
