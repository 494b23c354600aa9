#include "engine/audio/sound_output.h"

#include "engine/audio/audio_system.h"
#include "engine/engine.h"

namespace cadence {

SoundOutput::SoundOutput(Engine& engine, Settings settings)
    : engine_(engine),
      settings_(settings),
      renderer_({settings.rate, settings.channels, settings.gain_ramp_frames, settings.resync_seconds}),
      clock_(settings.rate, settings.stall_seconds) {
  engine_.hooks.sound_out = [this] { hand_over(); };
  engine_.audio().set_wants_samples(true);
}

SoundOutput::~SoundOutput() {
  engine_.hooks.sound_out = nullptr;
  engine_.audio().set_wants_samples(false);
}

void SoundOutput::pull(float* out, int frames, double wall) {
  clock_.on_request(renderer_.rendered(), frames, wall);
  renderer_.render(out, frames);
}

double SoundOutput::latency() const { return double(lead_frames() + settings_.buffer_frames) / settings_.rate; }

double SoundOutput::synced_shift() const {
  return latency() + engine_.settings().get_int("AudioOffset", 0) / 1000.0;
}

void SoundOutput::hand_over() {
  // The frame's time stands for the card frame the clock last read; its sounds go a lead after that, where the card
  // has not been yet. Before the clock locks to the card they apply from its next block.
  const int64_t frame = clock_.frame();
  const int64_t at = frame >= 0 ? frame + lead_frames() : renderer_.rendered();
  renderer_.submit(engine_.audio().playing(), engine_.audio().listener_paused(), at, synced_shift());
}

}  // namespace cadence
