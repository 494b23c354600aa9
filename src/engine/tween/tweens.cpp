/*
 * Keeps the tweens in one dense list and steps them on each update. Handles reach them through a
 * slot and a generation, so a handle still finds its tween after the list has moved and reads as
 * inactive once the slot is freed. A step checks that the objects still exist, reads the starting
 * value when the delay is over, then writes the eased value to the target. Ending a tween only
 * marks it dead; compact() drops the dead entries once busy_ is back at zero, so callbacks may
 * make or kill tweens during a pass.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace cadence {

namespace {
constexpr uint32_t kNoIndex = std::numeric_limits<uint32_t>::max();

bool alive(Handle h) { return object_table::find(h) != nullptr; }

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

// --- Tween handles

bool Tween::active() const { return owner_ && owner_->find(slot_, generation_); }

// Like the other options, does nothing when the tween is gone and returns this handle either way,
// so a chain of options needs no check.
Tween& Tween::set_ease(Ease ease) {
  if (auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr) d->ease = ease;
  return *this;
}

Tween& Tween::set_delay(float seconds) {
  if (auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr) d->delay = std::max(seconds, 0.f);
  return *this;
}

Tween& Tween::set_unscaled(bool unscaled) {
  if (auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr) d->unscaled = unscaled;
  return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
  if (auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr) d->on_complete = std::move(callback);
  return *this;
}

Tween& Tween::set_link(const Object& owner) {
  if (auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr) d->link = owner.handle();
  return *this;
}

// busy_ stays raised across finish(), so a kill made by the completion callback cannot compact the
// list midway. When this kill itself comes from a callback inside update(), the compact() below
// returns at once and the outer pass does the work.
void Tween::kill(bool complete) {
  if (!owner_ || !owner_->find(slot_, generation_)) return;
  ++owner_->busy_;
  owner_->finish(owner_->slot_index_[slot_], complete);
  --owner_->busy_;
  owner_->compact();
}

// `started` stays set, so the starting value is not read again: the tween replays from where it
// first began. During the first delay nothing has been captured yet, and only the clock is reset.
void Tween::restart() {
  auto* d = owner_ ? owner_->find(slot_, generation_) : nullptr;
  if (!d) return;
  if (d->started) owner_->apply(*d, 0);
  d->time = 0;
  d->swing = 0;
}

// --- The service

Tweens::Data* Tweens::find(uint32_t slot, uint32_t generation) {
  if (slot >= slot_index_.size() || slot_generation_[slot] != generation) return nullptr;
  uint32_t i = slot_index_[slot];
  // A dead tween stays in the list until compact(), but must read as gone from the moment it ends.
  if (i == kNoIndex || tweens_[i].dead) return nullptr;
  return &tweens_[i];
}

// Appends the entry at the end, which punch_scale() and scale_axis_to() rely on when they reach it
// through tweens_.back(). The target is not touched yet. A negative duration becomes 0, which
// completes on the first update that gets past the delay.
Tween Tweens::make(Kind kind, GameObject& object, Handle target, Vec3 to, float duration) {
  uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slot_index_.size());
    slot_index_.push_back(kNoIndex);
    slot_generation_.push_back(1);
  }
  Data d;
  d.kind = kind;
  d.slot = slot;
  d.object = object.handle();
  d.target = target;
  d.to = to;
  d.duration = std::max(duration, 0.f);
  slot_index_[slot] = static_cast<uint32_t>(tweens_.size());
  tweens_.push_back(std::move(d));
  return Tween(this, slot, slot_generation_[slot]);
}

Tween Tweens::punch_scale(GameObject& target, Vec3 punch, float duration, int vibrato, float elasticity) {
  Tween t = make(Kind::Punch, target, target.handle(), punch, duration);
  Data& d = tweens_.back();
  // Computed in float on purpose: 10 swings a second over 0.1 s is one swing (then the minimum of two).
  d.segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * d.duration));
  d.elasticity = std::clamp(elasticity, 0.f, 1.f);
  d.strength = length(punch);
  return t;
}

Tween Tweens::scale_to(GameObject& target, Vec3 end, float duration) {
  return make(Kind::Scale, target, target.handle(), end, duration);
}

Tween Tweens::scale_to(GameObject& target, float end, float duration) {
  return scale_to(target, Vec3{end, end, end}, duration);
}

Tween Tweens::scale_axis_to(GameObject& target, Axis axis, float end, float duration) {
  Tween t = make(Kind::Scale, target, target.handle(), Vec3{end, end, end}, duration);
  // One bit per axis: Y gives 1u << 1 = 2, so apply() writes only y and ignores the other two
  // parts of `end`.
  tweens_.back().axes = static_cast<uint8_t>(1u << static_cast<int>(axis));
  return t;
}

// The end is clamped because set_alpha() clamps too: a fade from 0 to 2 would otherwise reach full
// alpha at half its eased progress and stand still from there.
Tween Tweens::fade(CanvasGroup& target, float end, float duration) {
  return make(Kind::FadeGroup, target.game_object(), target.handle(), Vec3{std::clamp(end, 0.f, 1.f), 0, 0},
              duration);
}

Tween Tweens::fade(Graphic& target, float end, float duration) {
  return make(Kind::FadeGraphic, target.game_object(), target.handle(), Vec3{end, 0, 0}, duration);
}

// The target must exist, as nothing here tests for null; update() and finish() check it first. The
// casts match what each kind was made with: the object's own handle for scales and punches, the
// component's for fades.
void Tweens::capture(Data& d) {
  Object* t = object_table::find(d.target);
  switch (d.kind) {
    case Kind::Scale:
    case Kind::Punch: d.from = static_cast<GameObject*>(t)->transform().local_scale(); break;
    case Kind::FadeGroup: d.from.x = static_cast<CanvasGroup*>(t)->alpha(); break;
    case Kind::FadeGraphic: d.from.x = static_cast<Graphic*>(t)->color.a; break;
  }
}

Vec3 Tweens::punch_offset(Data& d, float seconds) {
  const int n = d.segments;
  const float total = d.duration;
  if (total <= 0 || seconds >= total) return {};
  // Swing i ends at total × (i + 1)(i + 2) / (n (n + 1)): each swing is longer than the one before, and together
  // they fill the duration exactly. Time only runs forward (a restart resets the swing), so the search starts
  // from the swing of the previous step.
  const float unit = total / (static_cast<float>(n) * static_cast<float>(n + 1));
  // Three swings over 1.2 s give a unit of 0.1, so they end at 0.2, 0.6 and 1.2 s.
  auto end_of = [&](int i) { return unit * static_cast<float>(i + 1) * static_cast<float>(i + 2); };
  // The search must be able to walk back as well, since a restart applies time 0 before it resets
  // the swing.
  int i = std::clamp(d.swing, 0, n - 1);
  while (i > 0 && end_of(i - 1) >= seconds) --i;
  while (i < n - 1 && end_of(i) < seconds) ++i;
  d.swing = i;
  // Where swing j heads: the full punch first, then alternately back (weakened by elasticity) and forth, each
  // smaller than the last, and home again at the end.
  const float decay = d.strength / static_cast<float>(n);
  // With 4 swings, strength 1 and elasticity 0.5, the swings head for 1, -0.375, 0.5 and 0 times
  // the punch. A punch of zero length returns early, before the division by its strength.
  auto waypoint = [&](int j) -> Vec3 {
    if (j >= n - 1 || d.strength <= 0) return {};
    if (j == 0) return d.to;
    // The swing's size, never beyond the punch itself (elasticity only ever shrinks it).
    float s = d.strength - decay * static_cast<float>(j);
    if (j % 2) s = -s * d.elasticity;
    return d.to * (s / d.strength);
  };
  float start = i == 0 ? 0 : end_of(i - 1), end = end_of(i);
  float t = end > start ? (seconds - start) / (end - start) : 1;
  // The ease shapes each swing on its own, not the punch as a whole.
  return lerp(i == 0 ? Vec3{} : waypoint(i - 1), waypoint(i), evaluate(d.ease, t));
}

void Tweens::apply(Data& d, float progress) {
  Object* t = object_table::find(d.target);
  if (!t) return;
  switch (d.kind) {
    case Kind::Scale: {
      Transform& tr = static_cast<GameObject*>(t)->transform();
      // Starts from the current scale, so axes outside the mask keep whatever was set since the
      // last step.
      Vec3 s = tr.local_scale(), v = lerp(d.from, d.to, evaluate(d.ease, progress));
      if (d.axes & 1) s.x = v.x;
      if (d.axes & 2) s.y = v.y;
      if (d.axes & 4) s.z = v.z;
      tr.set_local_scale(s);
      break;
    }
    case Kind::Punch:
      // Hands over plain time, as punch_offset() does the easing itself. At progress 1 the offset
      // is zero, which puts the scale back on the captured one.
      static_cast<GameObject*>(t)->transform().set_local_scale(d.from + punch_offset(d, progress * d.duration));
      break;
    case Kind::FadeGroup:
      static_cast<CanvasGroup*>(t)->set_alpha(std::lerp(d.from.x, d.to.x, evaluate(d.ease, progress)));
      break;
    case Kind::FadeGraphic:
      static_cast<Graphic*>(t)->color.a = std::lerp(d.from.x, d.to.x, evaluate(d.ease, progress));
      break;
  }
}

void Tweens::finish(size_t index, bool complete) {
  Data& d = tweens_[index];
  if (d.dead) return;
  // Marked before the callback runs, so killing the same tween from inside it finds nothing left
  // to finish.
  d.dead = true;
  ++dead_;
  if (!complete) return;
  if (!alive(d.target)) return;
  // Completed while still in its delay: without this capture a punch would end on an unset
  // starting scale instead of the object's own.
  if (!d.started) {
    capture(d);
    d.started = true;
  }
  apply(d, 1);
  if (!d.on_complete) return;
  // Moved out first: the callback may make tweens (moving the storage) or kill this very one again.
  auto callback = std::move(d.on_complete);
  // If a std::exception got out, busy_ would stay raised in the calling pass and compact() would
  // never run again.
  try {
    callback();
  } catch (const std::exception& e) {
    if (log_) log_->error(std::string("a tween's completion callback failed: ") + e.what());
  }
}

void Tweens::update(float scaled_delta, float unscaled_delta) {
  ++busy_;
  // The count is fixed and entries are reached by index, because a callback may append tweens and
  // move the storage.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Data& d = tweens_[i];
    if (d.dead) continue;
    if (!alive(d.object) || !alive(d.target) || (d.link && !alive(d.link))) {
      d.dead = true;  // its object is gone: it stops without a word
      ++dead_;
      continue;
    }
    d.time += d.unscaled ? unscaled_delta : scaled_delta;
    if (d.time < d.delay) continue;
    if (!d.started) {
      capture(d);
      d.started = true;
    }
    // With a delay of 0.5, a duration of 1 and a time of 0.75, progress is 0.25; time past the end
    // of the delay is not lost.
    float progress = d.duration > 0 ? std::min((d.time - d.delay) / d.duration, 1.f) : 1.f;
    if (progress < 1)
      apply(d, progress);
    else
      finish(i, true);
  }
  --busy_;
  compact();
}

// Runs no completion callbacks, so unlike kill() it loops without raising busy_.
int Tweens::restart(GameObject& target) {
  int count = 0;
  for (Data& d : tweens_) {
    if (d.dead || d.object != target.handle()) continue;
    if (d.started) apply(d, 0);
    d.time = 0;
    d.swing = 0;
    ++count;
  }
  return count;
}

int Tweens::kill(GameObject& target, bool complete) {
  // Taken once up front, so the loop no longer needs `target`, which a completion callback might
  // destroy. Tweens made by such callbacks lie past n and survive.
  Handle h = target.handle();
  int count = 0;
  ++busy_;
  for (size_t i = 0, n = tweens_.size(); i < n; ++i)
    if (!tweens_[i].dead && tweens_[i].object == h) {
      finish(i, complete);
      ++count;
    }
  --busy_;
  compact();
  return count;
}

// Also counts tweens whose object is gone but which no update has dropped yet; active_count()
// leaves those out.
int Tweens::kill_all(bool complete) {
  int count = 0;
  ++busy_;
  for (size_t i = 0, n = tweens_.size(); i < n; ++i)
    if (!tweens_[i].dead) {
      finish(i, complete);
      ++count;
    }
  --busy_;
  compact();
  return count;
}

size_t Tweens::active_count() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const Data& d) {
    return !d.dead && alive(d.object) && alive(d.target);
  }));
}

size_t Tweens::active_count(const GameObject& target) const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Data& d) {
    return !d.dead && d.object == target.handle() && alive(d.target);
  }));
}

// Moves the living entries down without changing their order, which decides who wins when two
// tweens write one value. With A, dead B and C, C moves from index 2 to 1 and its slot follows,
// while B's slot becomes free for reuse.
void Tweens::compact() {
  // Never while a pass over the list is under way (a callback may kill tweens from inside one).
  if (dead_ == 0 || busy_ > 0) return;
  size_t out = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Data& d = tweens_[i];
    if (d.dead) {
      slot_index_[d.slot] = kNoIndex;
      ++slot_generation_[d.slot];  // old handles to the slot now read as inactive
      free_slots_.push_back(d.slot);
      continue;
    }
    if (out != i) tweens_[out] = std::move(d);
    slot_index_[tweens_[out].slot] = static_cast<uint32_t>(out);
    ++out;
  }
  tweens_.resize(out);
  dead_ = 0;
}

}  // namespace cadence
