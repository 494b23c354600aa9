// The mixing core of the sound output: turns what the engine's audio sources play into samples. The engine's
// playheads stay the authority; each frame's list of sounds is handed over with the output sample it takes effect
// at, and the renderer plays every voice on from there sample by sample (volume, pitch resampled, loop, pause),
// starting a voice over only when its source's play serial changes. No device in it: the desktop feeds a sound card
// from it on the card's thread; tests and benchmarks run it offline (OfflineAudio).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_system.h"

namespace cadence {

class AudioRenderer {
 public:
  struct Settings {
    int rate = 48000;  // output frames per second
    int channels = 2;  // interleaved in the output
    // Volume changes glide over this many output frames instead of jumping (a jump clicks). Sounds that start
    // begin at their level at once, so onsets stay exact.
    int gain_ramp_frames = 64;
    // A voice that has wandered this far from its source's playhead (seconds into the clip) is put back on it:
    // the engine's playhead is the authority, and only a change made between two frames moves it that far.
    double resync_seconds = 0.005;
  };
  explicit AudioRenderer(Settings settings);

  const Settings& settings() const { return settings_; }

  // Main thread: the engine's sounds as they stand at the end of a frame, heard from output frame `at` on.
  // `synced_shift` seconds: how much earlier synced sounds play (the output's latency plus the player's offset).
  void submit(std::vector<PlayingSound> sounds, bool listener_paused, int64_t at, double synced_shift = 0);

  // Output thread: writes the next `frames` frames to `out` (frames × channels floats), continuing from the last.
  void render(float* out, int frames);
  // Frames written so far (readable from any thread).
  int64_t rendered() const { return rendered_.load(std::memory_order_acquire); }
  // Hand-overs that arrived after their frame had been written (applied as soon as they came).
  int64_t late() const { return late_.load(std::memory_order_relaxed); }
  // Voices sounding or held now (output thread).
  size_t voices() const { return voices_.size(); }
  // Voices put back on their source's playhead.
  int64_t resyncs() const { return resyncs_.load(std::memory_order_relaxed); }

 private:
  struct Update {
    int64_t at;
    std::vector<PlayingSound> sounds;
    bool listener_paused;
    double synced_shift;
  };
  struct Voice {
    Handle source;
    uint32_t serial;
    Resource<AudioClip> clip;
    double pos;           // seconds into the clip
    double length;        // seconds
    float pitch;
    float gain, target_gain;
    bool loop, paused;
    int64_t wait;  // output frames before it begins (a synced sound placed later than its playhead)
    bool done;     // ran off the end of its clip; silent until its source starts it again
    double offset;  // where the voice is meant to stand against its source's playhead (a synced shift, a late start)
    bool tail;      // a voice its source let go of (stopped, restarted, gone): it fades out instead of cutting off
  };
  void apply(Update& u, int64_t now);
  void mix(float* out, int64_t frames);
  // One voice into `out`; false when it ran off the end of its clip.
  template <int kIn, int kOut>
  bool mix_voice(Voice& v, float* out, int64_t frames) const;

  Settings settings_;
  std::mutex mutex_;
  std::deque<Update> incoming_;  // guarded by mutex_
  std::deque<Update> pending_;   // output thread
  std::vector<Voice> voices_;
  bool listener_paused_ = false;
  std::atomic<int64_t> rendered_{0};
  std::atomic<int64_t> late_{0};
  std::atomic<int64_t> resyncs_{0};
};

// The renderer run offline beside a headless engine: after each frame the frame's sounds are handed over at the
// frame's real time and the samples up to that time are written, so a sound started in a frame at real time t is
// heard from sample t × rate. For tests and benchmarks.
class OfflineAudio {
 public:
  OfflineAudio(Engine& engine, AudioRenderer::Settings settings, double synced_shift = 0);
  ~OfflineAudio();
  // All samples written so far (frames × channels, interleaved).
  const std::vector<float>& samples() const { return samples_; }
  AudioRenderer& renderer() { return renderer_; }
  // Writes out the frames up to `seconds` of real time (past the last frame, to hear a tail).
  void render_until(double seconds);

 private:
  void after_frame();
  Engine& engine_;
  AudioRenderer renderer_;
  double synced_shift_;
  std::vector<float> samples_;
};

}  // namespace cadence
