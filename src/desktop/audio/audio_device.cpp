#include "desktop/audio/audio_device.h"

#include <chrono>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/resources.h"

namespace cadence::desktop {

namespace {

// One wall clock for both threads: seconds on the steady clock.
double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool AudioOutputSettings::read(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return false;
  auto fail = [&](const std::string& what) {
    error = file.string() + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("expected an object");
  AudioOutputSettings s = *this;
  struct Whole {
    const char* key;
    int* out;
    int low, high;
  } wholes[] = {{"frequency", &s.frequency, 8000, 192000},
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
  *this = s;
  return true;
}

std::unique_ptr<AudioDevice> AudioDevice::open(Engine& engine) {
  AudioOutputSettings settings;
  const auto file = engine.config().content_dir / "audio.json";
  if (std::filesystem::exists(file)) {
    std::string error;
    if (!settings.read(file, error)) engine.log().error(error + " (the output keeps its built-in values)");
  }
  std::unique_ptr<AudioDevice> device(new AudioDevice(engine, settings));
  if (!device->device_) return nullptr;
  return device;
}

AudioDevice::AudioDevice(Engine& engine, const AudioOutputSettings& settings) : engine_(engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine_.log().warning(std::string("audio: no sound (") + SDL_GetError() + "); playing silent on the frame clock");
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = settings.frequency;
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
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  buffer_ = have.samples;
  lead_ = settings.lead_buffers * buffer_;
  renderer_ = std::make_unique<AudioRenderer>(
      AudioRenderer::Settings{rate_, 2, settings.gain_ramp_frames, settings.resync_seconds});
  clock_ = std::make_unique<OutputClock>(rate_, settings.stall_seconds);
  engine_.hooks.sound_out = [this] { hand_over(); };
  engine_.log().info("audio: " + std::string(SDL_GetCurrentAudioDriver()) + ", " + std::to_string(rate_) + " Hz, " +
                     std::to_string(buffer_) + " frames a block, " + std::to_string(latency() * 1000) +
                     " ms to the ear");
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  if (!device_) return;
  // The card stops pulling before anything it reads goes away.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  engine_.hooks.sound_out = nullptr;
  if (driver_) driver_->clock = nullptr;
}

void AudioDevice::fill(void* self, unsigned char* stream, int bytes) {
  auto* d = static_cast<AudioDevice*>(self);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  d->clock_->on_request(d->renderer_->rendered(), frames, wall_seconds());
  d->renderer_->render(reinterpret_cast<float*>(stream), frames);
}

void AudioDevice::drive(RealtimeDriver& driver) {
  driver_ = &driver;
  driver.clock = [this] { return now(); };
}

double AudioDevice::now() { return clock_->now(wall_seconds()); }

double AudioDevice::synced_shift() const {
  return latency() + engine_.settings().get_int("AudioOffset", 0) / 1000.0;
}

void AudioDevice::hand_over() {
  // The frame's time stands for the card's frame the clock last read; its sounds go `lead_` frames after that,
  // where the card has not been yet. Before the clock locks, they apply from the next block.
  const int64_t frame = clock_->frame();
  const int64_t at = frame >= 0 ? frame + lead_ : renderer_->rendered();
  renderer_->submit(engine_.audio().playing(), engine_.audio().listener_paused(), at, synced_shift());
}

}  // namespace cadence::desktop
