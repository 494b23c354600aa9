// A sound as the game knows it: its name, length and format, and its samples, decoded from its file only when a
// sound output wants them (a headless run never pays for decoding its songs). Loaded from "<path>.wav" (PCM or float), "<path>.ogg" (Ogg Vorbis), or "<path>.clip.json", which
// describes a length (played as silence) and may add a click track generated from a tempo (until music exists).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cadence {

struct AudioClip;

// A click track for a described clip: one click on every beat (or one at the start without a tempo), the first of
// each bar at its own pitch. Read from the "clicks" object of a ".clip.json".
struct ClickTrack {
  double bpm = 0;          // beats per minute; 0: a single click at the start
  double hz = 0;           // pitch of a click
  double accent_hz = 0;    // pitch of the first click of a bar (0: as the others)
  int bar = 0;             // beats per bar, for the accent
  double decay = 0;        // seconds for a click to fall to 1/e of its level
  double level = 0;        // peak amplitude, 0..1
  // Writes the track into a mono clip of the clip's length at its frequency.
  void render(AudioClip& clip) const;
};

struct AudioClip {
  static constexpr const char* kind = "audio clip";
  static std::vector<std::string> extensions() { return {".wav", ".ogg", ".clip.json"}; }
  static std::shared_ptr<AudioClip> from_file(const std::filesystem::path& file, std::string& error);
  // A clip known only by its length (tests, tools, sounds whose file the front-end finds by name).
  static std::shared_ptr<AudioClip> described(std::string name, float length, int frequency = 0, int channels = 0);

  std::string name;
  float length = 0;    // seconds
  int frequency = 0;   // samples per second per channel; 0 when only described
  int channels = 0;
  int64_t samples = 0;  // per channel

  // `samples` frames of `channels` interleaved values in -1..1. Empty for a clip known only by its length (it plays
  // silence for that long) and for a file's clip until load_samples.
  mutable std::vector<float> pcm;
  bool has_sound() const { return !pcm.empty() && channels > 0 && frequency > 0; }
  // Decodes the samples of a clip read from a WAV or Ogg file into `pcm`, once (main thread only: the sound output
  // reads them after they are handed over). When this call decoded and the file no longer decodes, `error` says why:
  // the clip then plays silent and is not tried again.
  void load_samples(std::string* error = nullptr) const;
  // The click track the samples were made from, for a described clip that has one (0 bpm otherwise).
  ClickTrack clicks;

  // For a WAV file: the file and the layout of its sample data.
  std::filesystem::path file;
  int bits_per_sample = 0;
  int block_align = 0;  // bytes per frame of the data
  bool float_samples = false;
  uint64_t data_offset = 0, data_size = 0;

 private:
  mutable bool samples_tried_ = false;
};

}  // namespace cadence
