/*
 * Plays the engine's sound through an SDL output device and offers that output's clock to the code
 * that paces frames. Opening merges optional settings from audio.json, opens the device, then
 * builds the output from the rate and block size SDL actually granted. From there SDL's callback
 * pulls samples from the output while the frame side asks the same output for the time, both
 * passing in readings of one wall clock. Clock functions handed out point back into the device
 * object, so they must not be called once it is gone.
 */
#include "desktop/audio/audio_device.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/resources.h"

namespace cadence::desktop {

namespace {

// One wall clock for both threads: seconds on the steady clock.
double wall_seconds() {
  // Steady time never jumps when the system time is set, but its epoch is arbitrary, so only
  // differences between readings mean anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Keys missing from the file keep the value `out` came in with, and on failure `out` is untouched
// and `error` names the file and the cause.
bool read_output_settings(const std::filesystem::path& file, SoundOutput::Settings& out, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return false;
  auto fail = [&](const std::string& what) {
    error = file.string() + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("expected an object");
  // Edits go to a copy, so a bad key late in the file cannot leave earlier ones half applied.
  SoundOutput::Settings s = out;
  struct Whole {
    const char* key;
    int* out;
    int low, high;
  } wholes[] = {{"frequency", &s.rate, 8000, 192000},
                {"buffer_frames", &s.buffer_frames, 32, 16384},
                {"lead_buffers", &s.lead_buffers, 1, 16},
                {"gain_ramp_frames", &s.gain_ramp_frames, 1, 48000}};
  struct Seconds {
    const char* key;
    double* out;
    double low, high;
  } seconds[] = {{"resync_seconds", &s.resync_seconds, 0.0005, 1}, {"stall_seconds", &s.stall_seconds, 0.01, 10}};
  for (const auto& [key, value] : j.items()) {
    if (key == "notes") continue;
    bool known = false;
    for (const Whole& w : wholes) {
      if (key != w.key) continue;
      known = true;
      // The type test comes first because get<int>() throws on a string. Bounds are inclusive:
      // lead_buffers 16 passes, 17 fails, and 2.0 fails as a float.
      if (!value.is_number_integer() || value.get<int>() < w.low || value.get<int>() > w.high)
        return fail(key + ": expected a whole number from " + std::to_string(w.low) + " to " + std::to_string(w.high));
      *w.out = value.get<int>();
    }
    for (const Seconds& x : seconds) {
      if (key != x.key) continue;
      known = true;
      if (!value.is_number() || value.get<double>() < x.low || value.get<double>() > x.high)
        return fail(key + ": expected seconds from " + nlohmann::json(x.low).dump() + " to " +
                    nlohmann::json(x.high).dump());
      *x.out = value.get<double>();
    }
    if (!known) return fail(key + ": unknown key");
  }
  out = s;
  return true;
}

// A bad settings file only logs an error, but a device that fails to open gives null, so a caller
// holding an AudioDevice can rely on `output_` existing.
std::unique_ptr<AudioDevice> AudioDevice::open(Engine& engine) {
  SoundOutput::Settings settings;
  const auto file = engine.config().content_dir / "audio.json";
  if (std::filesystem::exists(file)) {
    std::string error;
    if (!read_output_settings(file, settings, error))
      engine.log().error(error + " (the output keeps its built-in values)");
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice(engine, settings));
  if (!device->device_) return nullptr;
  return device;
}

AudioDevice::AudioDevice(Engine& engine, SoundOutput::Settings settings) : engine_(engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine_.log().warning(std::string("audio: no sound (") + SDL_GetError() + "); playing silent on the frame clock");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = settings.rate;
  // Format and channel count are not among the changes allowed below, so SDL converts if needed
  // and fill() can count on interleaved stereo floats.
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(settings.buffer_frames);
  want.callback = &AudioDevice::fill;
  want.userdata = this;
  // The card's own rate and block are taken as they come; the renderer resamples and the clock counts in them.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!device_) {
    engine_.log().warning(std::string("audio: no sound device (") + SDL_GetError() +
                          "); playing silent on the frame clock");
    // Undone here because stop() returns early when there is no device.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  settings.rate = have.freq;
  settings.buffer_frames = have.samples;
  settings.channels = 2;
  output_ = std::make_unique<SoundOutput>(engine_, settings);
  engine_.log().info("audio: " + std::string(SDL_GetCurrentAudioDriver()) + ", " + std::to_string(have.freq) +
                     " Hz, " + std::to_string(have.samples) + " frames a block, " +
                     std::to_string(std::lround(output_->latency() * 1000)) + " ms to the ear");
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  stop();
  // The driver's clock captures `this`, so it is cleared here; the driver must therefore still be
  // alive.
  if (driver_) driver_->clock = nullptr;
}

void AudioDevice::stop() {
  if (!device_) return;
  // The card stops pulling before anything it reads goes away.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Zero makes a second stop(), such as the destructor's, do nothing.
  device_ = 0;
}

// Runs on SDL's audio thread. A stereo float frame takes 8 bytes, so 4096 bytes ask for 512
// frames.
void AudioDevice::fill(void* self, unsigned char* stream, int bytes) {
  auto* d = static_cast<AudioDevice*>(self);
  // The device is opened before its output exists, and started only once it does.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  d->output_->pull(reinterpret_cast<float*>(stream), frames, wall_seconds());
}

void AudioDevice::drive(RealtimeDriver& driver) {
  driver_ = &driver;
  driver.clock = [this] { return now(); };
}

void AudioDevice::drive(std::function<double()>& now_fn, std::function<void(double)>& wait_until) {
  now_fn = [this] { return now(); };
  // The card's clock runs at the wall clock's pace give or take its crystal, so a sleep of the difference is close;
  // the next frame measures what really passed.
  wait_until = [this](double t) {
    // With t = 2.50 and now() at 2.48 it sleeps about 20 ms; a time already past returns at once.
    const double d = t - now();
    if (d > 0) std::this_thread::sleep_for(std::chrono::duration<double>(d));
  };
}

double AudioDevice::now() { return output_->now(wall_seconds()); }

}  // namespace cadence::desktop
