// The sound card: an SDL2 audio device fed by the engine's renderer, and the clock the game's frames follow while
// it plays, so sight and sound never drift. Where no device opens the game runs silent on the wall clock.
// The only audio code that knows SDL; its users see none of it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/sound_output.h"
#include "engine/driver.h"
#include "engine/engine.h"

namespace cadence::desktop {

// The output's tuning, from content/audio.json (its "notes" say what each value does); the rate is its
// "frequency". False, with a message naming the file and the field, when the file is unreadable or a value is out
// of range; `out` is then untouched.
bool read_output_settings(const std::filesystem::path& file, SoundOutput::Settings& out, std::string& error);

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
  // The same for a driver with an injectable clock and wait (the window's): `now` becomes the card's clock and
  // `wait_until` waits until that clock reaches a time. Neither may be called once this device is gone.
  void drive(std::function<double()>& now, std::function<void(double)>& wait_until);
  // The game's time now, in seconds: the card's samples while it plays, else the wall clock.
  double now();
  // Closes the card (the destructor does too); what it was given stays readable through output().
  void stop();

  // The renderer, clock and hand-over behind the card, with the rate and block the card took.
  const SoundOutput& output() const { return *output_; }

 private:
  AudioDevice(Engine& engine, SoundOutput::Settings settings);
  static void fill(void* self, unsigned char* stream, int bytes);

  Engine& engine_;
  unsigned device_ = 0;
  std::unique_ptr<SoundOutput> output_;
  RealtimeDriver* driver_ = nullptr;
};

}  // namespace cadence::desktop
