// The sound output: what mixing costs per second of sound, and how closely the song heard follows the game's clock
// over a whole stage when the frames follow a (simulated) sound card whose crystal runs fast.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/audio/audio_renderer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_output.h"
#include "engine/engine.h"
#include "formats/atomic_file.h"
#include "stage/level_description.h"
#include "stage/runner.h"

namespace {

using namespace cadence;

Resource<AudioClip> tone(int rate, int channels, double seconds, double hz) {
  auto c = AudioClip::described("tone", static_cast<float>(seconds), rate, channels);
  c->pcm.resize(static_cast<size_t>(c->samples) * channels);
  for (size_t i = 0; i < c->pcm.size(); ++i)
    c->pcm[i] = static_cast<float>(0.3 * std::sin(2 * 3.14159265 * hz * double(i / channels) / rate));
  return Resource<AudioClip>(c, "Bench/tone");
}

// One second of 48 kHz stereo from 32 looping voices (half stereo 44.1 kHz, half mono 22.05 kHz, pitches 0.8 to
// 1.25, so every one is resampled), with the 60 hand-overs a second of a running game.
void BM_Mix32Sources(benchmark::State& state) {
  AudioRenderer r({48000, 2, 64, 0.005});
  std::vector<PlayingSound> sounds;
  for (uint32_t i = 0; i < 32; ++i)
    sounds.push_back({Handle{i + 1, 1}, i % 2 ? tone(44100, 2, 3, 220 + i * 10) : tone(22050, 1, 3, 330 + i * 10), 0.0,
                      0.8f + 0.45f * float(i) / 31, 0.5f, true, false, 1, i == 0});
  std::vector<float> block(512 * 2);
  int64_t at = 0;
  for (auto _ : state) {
    for (int done = 0; done < 48000; done += 512) {
      if (done % 800 < 512) r.submit(sounds, false, at += 800);
      r.render(block.data(), 512);
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["sound_s_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Sources)->Unit(benchmark::kMillisecond);

// Stage 0 played by the perfect bot with its frames on a simulated card: 48 kHz, blocks of 512, a crystal 0.2 %
// fast against the wall clock, requests up to 1 ms early or late, frames of 16 to 17.3 ms (the perfect bot is written
// for even frames). The song is a click track on the level's tempo in place of the recorded one, whose beats are
// harder to find, so the written samples show where each beat was heard; each is compared with the card frame where
// the game's clock put that beat. drift_ms: how far those differences spread over the stage (the goal is under 1 ms).
void BM_SongClockDrift(benchmark::State& state) {
  const double fast = 1.002;
  double drift_ms = 0, beats = 0, late = 0, resyncs = 0, wall_lag_ms = 0;
  for (auto _ : state) {
    Engine engine(EngineConfig{CADENCE_CONTENT_DIR, std::filesystem::temp_directory_path() / "cadence-audio-bench", 1});
    engine.log().set_stderr_silenced(true);
    SoundOutput out(engine, {48000, 2, 512, 2, 64, 0.005, 0.25});
    const int rate = out.settings().rate;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> frame(0.0160, 0.0173), request(-0.001, 0.001);
    std::vector<float> written, block(512 * 2);
    double wall = 0, next_request = 0.003, last = out.now(0);
    struct Seen {
      int64_t card_frame;
      double song;
      float pitch;
      bool playing;
    };
    std::vector<Seen> seen;
    Ref<AudioSource> song;
    auto text = read_file(std::filesystem::path(CADENCE_CONTENT_DIR) / "levels" / "stage0.level", nullptr);
    const auto level = stage::parse_level(text ? *text : "", "stage0.level");
    auto beat = AudioClip::described("beat", float(level.song_seconds_or_measured() + 2), 22050, 1);
    beat->clicks = ClickTrack{level.bpm, 880, 1320, 4, 0.02, 0.5};
    beat->clicks.render(*beat);
    stage::RunOptions options;
    options.frame_length = [&] {
      if (!song)
        if (GameObject* o = engine.find("MusicStarter")) {
          song = o->get_component<AudioSource>();
          song->set_clip(Resource<AudioClip>(beat, "Bench/beat"));
          // Only the song is heard: the cues would blur the beats.
          if (GameObject* p = engine.find("SongPlayer")) p->get_component<AudioSource>()->mute = true;
        }
      if (AudioSource* s = song.get())
        seen.push_back({out.clock().frame(), s->time(), s->pitch, s->is_playing()});
      wall += frame(rng);
      for (; next_request <= wall; next_request += 512 / (rate * fast)) {
        out.pull(block.data(), 512, next_request + request(rng));
        written.insert(written.end(), block.begin(), block.end());
      }
      const double now = out.now(wall);
      return now - std::exchange(last, now);
    };
    auto result = stage::run_stage(engine, options);
    if (result.end != stage::RunResult::End::Clear) state.SkipWithError("the perfect bot did not clear the stage");
    wall_lag_ms = (engine.time().unscaled_time() - wall) * 1000;

    // Onsets of the song's clicks in the written samples: the first sound after a stretch of quiet (a click
    // starts at its peak; the resampling may soften its first sample, never delay it).
    std::vector<int64_t> onsets;
    int64_t quiet = 0;
    for (size_t i = 0; i < written.size(); i += 2) {
      const bool sound = std::abs(written[i]) >= 0.01f;
      if (sound && quiet > 4000) onsets.push_back(static_cast<int64_t>(i / 2));
      quiet = sound ? 0 : quiet + 1;
    }
    // Where the game's clock put each beat: between the two frames whose song times bracket it.
    const auto* clip = song->clip().get();
    const double period = 60.0 / clip->clicks.bpm;
    const double shift = out.synced_shift();
    double low = 1e9, high = -1e9;
    int counted = 0;
    for (size_t j = 0; j + 1 < seen.size(); ++j) {
      const Seen &a = seen[j], &b = seen[j + 1];
      if (!a.playing || !b.playing || a.card_frame < 0 || b.song < a.song) continue;
      const double k = std::ceil(a.song / period);
      const double beat = std::round(k * period * clip->frequency) / clip->frequency;
      // (A beat within the shift of the start was played before the song was handed over: its click is cut.)
      if (beat >= b.song || beat < a.song || beat < shift + 0.001) continue;
      const double predicted = double(a.card_frame + out.lead_frames()) + (beat - a.song - shift) * rate / a.pitch;
      int64_t nearest = -1;
      for (int64_t o : onsets)
        if (nearest < 0 || std::abs(double(o) - predicted) < std::abs(double(nearest) - predicted)) nearest = o;
      if (nearest < 0 || std::abs(double(nearest) - predicted) > rate * 0.05) continue;
      const double error_ms = (double(nearest) - predicted) * 1000.0 / rate;
      low = std::min(low, error_ms);
      high = std::max(high, error_ms);
      ++counted;
    }
    drift_ms = counted ? high - low : -1;
    beats = counted;
    late = double(out.renderer().late());
    resyncs = double(out.renderer().resyncs());
  }
  state.counters["drift_ms"] = drift_ms;
  state.counters["beats"] = beats;
  state.counters["late"] = late;
  state.counters["resyncs"] = resyncs;
  // How far a game stepped by the wall clock would have fallen behind the card over the same run.
  state.counters["wall_clock_lag_ms"] = wall_lag_ms;
}
BENCHMARK(BM_SongClockDrift)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
