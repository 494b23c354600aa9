// What a sound card needs from the engine, without the card: the renderer it pulls samples from, the clock that
// its pulls drive (and the frames follow), and the hand-over of each frame's sounds at the card frame where they
// are heard. The desktop's SDL device wraps one; the benchmarks drive one with a simulated card.
#pragma once

#include "engine/audio/audio_renderer.h"
#include "engine/audio/output_clock.h"

namespace cadence {

class Engine;

class SoundOutput {
 public:
  struct Settings {
    int rate = 48000;
    int channels = 2;
    int buffer_frames = 512;  // the block the card asks for at a time
    int lead_buffers = 2;     // a frame's sounds go this many blocks past the card frame of its time
    int gain_ramp_frames = 64;
    double resync_seconds = 0.005;
    double stall_seconds = 0.25;
  };
  // Takes the engine's sounds at the end of every frame (its sound_out hook) until destroyed.
  SoundOutput(Engine& engine, Settings settings);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Card thread: writes the next `frames` frames into `out`; `wall` is the wall time of the request, in seconds.
  void pull(float* out, int frames, double wall);
  // Main thread: the game's time at wall time `wall` (the card's samples while it pulls; see OutputClock).
  double now(double wall) { return clock_.now(wall); }

  // Seconds from a frame's time to when its sounds are heard: the lead and the card's own block.
  double latency() const;
  // How much earlier synced sounds play: the latency and the player's "AudioOffset" setting (milliseconds).
  double synced_shift() const;
  // Output frames after a frame's card frame at which its sounds take effect.
  int64_t lead_frames() const { return int64_t(settings_.lead_buffers) * settings_.buffer_frames; }
  const Settings& settings() const { return settings_; }
  const AudioRenderer& renderer() const { return renderer_; }
  const OutputClock& clock() const { return clock_; }

 private:
  void hand_over();
  Engine& engine_;
  Settings settings_;
  AudioRenderer renderer_;
  OutputClock clock_;
};

}  // namespace cadence
