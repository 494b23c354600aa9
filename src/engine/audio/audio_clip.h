// A sound as the game knows it: its name and length, and for a WAV file the format and where its samples lie, so the
// desktop front-end can play it. Loaded from "<path>.wav", or "<path>.clip.json" that only describes a length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cadence {

struct AudioClip {
  static constexpr const char* kind = "audio clip";
  static std::vector<std::string> extensions() { return {".wav", ".clip.json"}; }
  static std::shared_ptr<AudioClip> from_file(const std::filesystem::path& file, std::string& error);
  // A clip known only by its length (tests, tools, sounds whose file the front-end finds by name).
  static std::shared_ptr<AudioClip> described(std::string name, float length, int frequency = 0, int channels = 0);

  std::string name;
  float length = 0;    // seconds
  int frequency = 0;   // samples per second per channel; 0 when only described
  int channels = 0;
  int64_t samples = 0;  // per channel

  // For the front-end, when the clip is a WAV file: the file and the layout of its sample data.
  std::filesystem::path file;
  int bits_per_sample = 0;
  bool float_samples = false;
  uint64_t data_offset = 0, data_size = 0;
};

}  // namespace cadence
