// The sound card: an SDL2 audio device fed by the engine's renderer, and the clock the game's frames follow while
// it plays, so sight and sound never drift. Where no device opens the game runs silent on the wall clock.
// The only audio code that knows SDL; its users see none of it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_renderer.h"
#include "engine/audio/output_clock.h"
#include "engine/driver.h"
#include "engine/engine.h"

namespace cadence::desktop {

// The output's tuning, from content/audio.json (its "notes" say what each value does).
struct AudioOutputSettings {
  int frequency = 48000;
  int buffer_frames = 512;
  int lead_buffers = 2;
  int gain_ramp_frames = 64;
  double resync_seconds = 0.005;
  double stall_seconds = 0.25;
  // False, with a message naming the file and the field, when the file is unreadable or a value is out of range.
  bool read(const std::filesystem::path& file, std::string& error);
};

class AudioDevice {
 public:
  // Opens the default output for `engine`, tuned by <content>/audio.json. Null, with one warning in the log, when
  // no device opens: the game then plays silent and its frames run on the wall clock.
  static std::unique_ptr<AudioDevice> open(Engine& engine);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Makes `driver` measure frames by the card's samples (until this device closes).
  void drive(RealtimeDriver& driver);
  // The game's time now, in seconds: the card's samples while it plays, else the wall clock.
  double now();

  int rate() const { return rate_; }
  int buffer_frames() const { return buffer_; }
  // Seconds from a frame's time to when its sounds are heard: the lead they are placed at and the card's block.
  double latency() const { return double(lead_ + buffer_) / rate_; }
  // The player's audio offset (the "AudioOffset" setting, milliseconds) on top of the latency.
  double synced_shift() const;
  const AudioRenderer& renderer() const { return *renderer_; }
  const OutputClock& clock() const { return *clock_; }

 private:
  AudioDevice(Engine& engine, const AudioOutputSettings& settings);
  static void fill(void* self, unsigned char* stream, int bytes);
  void hand_over();

  Engine& engine_;
  unsigned device_ = 0;
  int rate_ = 0, buffer_ = 0, lead_ = 0;
  std::unique_ptr<AudioRenderer> renderer_;
  std::unique_ptr<OutputClock> clock_;
  RealtimeDriver* driver_ = nullptr;
};

}  // namespace cadence::desktop
