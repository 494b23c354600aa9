#include "engine/audio/audio_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace cadence {

namespace {
// Hand-overs kept while the output does not pull (a device that stopped): the newest ten seconds at 60 frames.
constexpr size_t kMaxQueued = 600;
}  // namespace

AudioRenderer::AudioRenderer(Settings settings) : settings_(settings) {
  settings_.rate = std::max(settings_.rate, 1);
  settings_.channels = std::max(settings_.channels, 1);
  settings_.gain_ramp_frames = std::max(settings_.gain_ramp_frames, 1);
}

void AudioRenderer::submit(std::vector<PlayingSound> sounds, bool listener_paused, int64_t at, double synced_shift) {
  // Normally decoded when their sources took them; a clip that was not (loaded before the output opened) is here.
  for (const PlayingSound& s : sounds)
    if (s.clip) s.clip->load_samples();
  std::lock_guard lock(mutex_);
  incoming_.push_back({at, std::move(sounds), listener_paused, synced_shift});
  if (incoming_.size() > kMaxQueued) incoming_.pop_front();
}

void AudioRenderer::apply(Update& u, int64_t now) {
  listener_paused_ = u.listener_paused;
  const int64_t lateness = std::max<int64_t>(0, now - u.at);
  std::vector<Voice> next;
  next.reserve(u.sounds.size());
  for (PlayingSound& s : u.sounds) {
    auto old = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == s.source; });
    if (old != voices_.end() && old->serial == s.serial) {
      // Playback going on: the renderer keeps its own place and takes the new pitch, level, loop and pause.
      old->pitch = s.pitch;
      old->target_gain = s.volume;
      old->loop = s.loop;
      old->paused = s.paused;
      if (old->wait == 0 && !old->done) {
        double drift = old->pos - (s.time + old->offset);
        if (old->loop && old->length > 0) drift = std::remainder(drift, old->length);
        if (std::abs(drift) > settings_.resync_seconds) {
          old->pos -= drift;
          if (old->loop && old->length > 0) {
            old->pos = std::fmod(old->pos, old->length);
            if (old->pos < 0) old->pos += old->length;
          } else {
            old->pos = std::max(old->pos, 0.0);  // a voice held back by a late start cannot go before its clip
          }
          ++resyncs_;
        }
      }
      next.push_back(std::move(*old));
      continue;
    }
    Voice v{s.source, s.serial, std::move(s.clip), s.time, 0,   s.pitch, s.volume,
            s.volume, s.loop,   s.paused,           0,      false, 0, false};
    v.length = v.clip ? v.clip->length : 0;
    // A sound that is not synced starts late rather than lose its attack, and keeps that lag.
    if (!s.synced && !s.paused) v.offset = -double(lateness) * v.pitch / settings_.rate;
    if (s.synced && !s.paused) {
      // A synced sound is placed where its playhead stands at the output frame that is heard when the picture
      // shows it: ahead by the shift, and by what a late hand-over missed. Delayed instead when the shift is below 0.
      const int64_t ahead = std::llround(u.synced_shift * settings_.rate) + lateness;
      v.offset = double(ahead) * v.pitch / settings_.rate;
      if (ahead >= 0)
        v.pos += v.offset;
      else
        v.wait = -ahead;
      if (v.loop && v.length > 0) {
        v.pos = std::fmod(v.pos, v.length);
        if (v.pos < 0) v.pos += v.length;
      } else if (v.pos >= v.length || v.pos < 0) {
        v.done = true;
      }
    }
    next.push_back(std::move(v));
  }
  // What the sources let go of while it sounded fades out over the glide, so a stop or a cut cue does not click.
  // (The voices that play on were moved into `next` and hold no clip here any more.)
  for (Voice& v : voices_) {
    if (!v.clip || !v.clip->has_sound() || v.done || v.paused || v.wait > 0 || v.gain == 0) continue;
    v.source = Handle{};
    v.tail = true;
    v.target_gain = 0;
    next.push_back(std::move(v));
  }
  voices_ = std::move(next);
}

// kIn and kOut are the clip's and the output's channels (0: any number, the slower general case).
template <int kIn, int kOut>
bool AudioRenderer::mix_voice(Voice& v, float* out, int64_t frames) const {
  const AudioClip* clip = v.clip.get();
  const bool sound = clip && clip->has_sound();
  const int ic = kIn ? kIn : (sound ? clip->channels : 1);
  const int oc = kOut ? kOut : settings_.channels;
  const int64_t n = sound ? clip->samples : 0;
  const double in_rate = sound ? clip->frequency : 1;
  const float* pcm = sound ? clip->pcm.data() : nullptr;
  const double step = v.pitch / double(settings_.rate);
  const float ramp = 1.f / static_cast<float>(settings_.gain_ramp_frames);
  int64_t f = std::min(v.wait, frames);
  v.wait -= f;
  for (; f < frames; ++f) {
    if (v.gain != v.target_gain) {
      v.gain = v.gain < v.target_gain ? std::min(v.target_gain, v.gain + ramp) : std::max(v.target_gain, v.gain - ramp);
      if (v.tail && v.gain == 0) return false;
    }
    if (sound && v.gain != 0) {
      // Linear interpolation between the two clip frames around the playhead.
      const double x = v.pos * in_rate;
      int64_t i0 = std::clamp<int64_t>(static_cast<int64_t>(x), 0, n - 1);
      const auto frac = static_cast<float>(x - double(i0));
      const int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : -1);
      const float* a = pcm + i0 * ic;
      float* o = out + f * oc;
      if (kIn == 1) {
        // A mono clip goes to every output channel.
        const float s = a[0] + ((i1 >= 0 ? pcm[i1] : 0.f) - a[0]) * frac;
        for (int c = 0; c < oc; ++c) o[c] += v.gain * s;
      } else {
        for (int c = 0; c < oc; ++c) {
          const int k = c % ic;
          const float b = i1 >= 0 ? pcm[i1 * ic + k] : 0.f;
          o[c] += v.gain * (a[k] + (b - a[k]) * frac);
        }
      }
    }
    v.pos += step;
    if (v.pos >= v.length || v.pos < 0) {
      if (!v.loop || v.length <= 0) return false;  // the end of a clip that does not loop: the playhead stops there too
      v.pos = std::fmod(v.pos, v.length);
      if (v.pos < 0) v.pos += v.length;
    }
  }
  return true;
}

void AudioRenderer::mix(float* out, int64_t frames) {
  if (listener_paused_) return;
  const bool stereo_out = settings_.channels == 2;
  for (Voice& v : voices_) {
    if (v.paused || v.done) continue;
    const int ic = v.clip && v.clip->has_sound() ? v.clip->channels : 1;
    bool on;
    if (stereo_out && ic == 1)
      on = mix_voice<1, 2>(v, out, frames);
    else if (stereo_out && ic == 2)
      on = mix_voice<2, 2>(v, out, frames);
    else if (ic == 1)
      on = mix_voice<1, 0>(v, out, frames);
    else
      on = mix_voice<0, 0>(v, out, frames);
    v.done = !on;
  }
}

void AudioRenderer::render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * settings_.channels, 0.f);
  {
    std::lock_guard lock(mutex_);
    for (auto& u : incoming_) pending_.push_back(std::move(u));
    incoming_.clear();
  }
  const int64_t start = rendered(), end = start + frames;
  int64_t cursor = start;
  while (cursor < end) {
    while (!pending_.empty() && pending_.front().at <= cursor) {
      if (pending_.front().at < start) ++late_;
      apply(pending_.front(), cursor);
      pending_.pop_front();
    }
    const int64_t next = pending_.empty() ? end : std::min(end, pending_.front().at);
    mix(out + (cursor - start) * settings_.channels, next - cursor);
    cursor = next;
  }
  rendered_.store(end, std::memory_order_release);
}

OfflineAudio::OfflineAudio(Engine& engine, AudioRenderer::Settings settings, double synced_shift)
    : engine_(engine), renderer_(settings), synced_shift_(synced_shift) {
  engine_.hooks.sound_out = [this] { after_frame(); };
  engine_.audio().set_wants_samples(true);
}

OfflineAudio::~OfflineAudio() {
  engine_.hooks.sound_out = nullptr;
  engine_.audio().set_wants_samples(false);
}

void OfflineAudio::render_until(double seconds) {
  const int64_t to = std::llround(seconds * renderer_.settings().rate);
  if (to <= renderer_.rendered()) return;
  const auto frames = static_cast<int>(to - renderer_.rendered());
  const size_t at = samples_.size();
  samples_.resize(at + static_cast<size_t>(frames) * renderer_.settings().channels);
  renderer_.render(samples_.data() + at, frames);
}

void OfflineAudio::after_frame() {
  const double now = engine_.time().unscaled_time();
  // What was heard up to this frame's time came from the frames before; this frame's sounds start from here.
  render_until(now);
  renderer_.submit(engine_.audio().playing(), engine_.audio().listener_paused(),
                   std::llround(now * renderer_.settings().rate), synced_shift_);
}

}  // namespace cadence
