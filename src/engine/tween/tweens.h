// The tween service: scale punches, scales and fades that play out on the engine clock, run by the frame loop
// after late_update. Tweens name their objects by handle and stop silently when an object is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/ease.h"

namespace cadence {

class CanvasGroup;
class GameObject;
class Graphic;
class Log;
class Tweens;

enum class Axis { X, Y, Z };

// A handle on one tween. It reads as inactive once the tween has completed, been killed or lost its object.
// Options are set right after the tween is made, before its first frame.
class Tween {
 public:
  Tween() = default;

  bool active() const;
  explicit operator bool() const { return active(); }

  Tween& set_ease(Ease ease);
  // Waits this long before starting; the starting value is read when the wait is over.
  Tween& set_delay(float seconds);
  // Runs on real time, so it plays on while the game is paused (time scale 0).
  Tween& set_unscaled(bool unscaled = true);
  // Called once when the tween completes (or is killed with completion); never when it is killed plainly or
  // its object is gone.
  Tween& on_complete(std::function<void()> callback);
  // Also stops silently when `owner` is gone (the component whose callback would otherwise outlive it).
  Tween& set_link(const Object& owner);

  // Stops the tween; with `complete`, it jumps to its end value and calls on_complete first.
  void kill(bool complete = false);
  // Plays again from the start (and its delay), from the value it started at. A tween that has completed is
  // gone and does not come back.
  void restart();

 private:
  friend class Tweens;
  Tween(Tweens* owner, uint32_t slot, uint32_t generation) : owner_(owner), slot_(slot), generation_(generation) {}
  Tweens* owner_ = nullptr;
  uint32_t slot_ = 0, generation_ = 0;
};

class Tweens {
 public:
  explicit Tweens(Log* log = nullptr) : log_(log) {}
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Shakes the object's scale by `punch` and back: the scale swings vibrato × duration times (at least twice)
  // with a swing that dies away, each opposite swing `elasticity` (0 to 1) as strong, and ends where it began.
  Tween punch_scale(GameObject& target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  // Scales the object to `end` on all three axes.
  Tween scale_to(GameObject& target, Vec3 end, float duration);
  Tween scale_to(GameObject& target, float end, float duration);
  // Scales one axis only; the others stay free for the game to set.
  Tween scale_axis_to(GameObject& target, Axis axis, float end, float duration);
  // Fades a canvas group's alpha, or an image's or text's colour alpha, to `end`.
  Tween fade(CanvasGroup& target, float end, float duration);
  Tween fade(Graphic& target, float end, float duration);

  // Restarts every tween of the object (its scale and its components' fades); returns how many.
  int restart(GameObject& target);
  // Kills every tween of the object; returns how many.
  int kill(GameObject& target, bool complete = false);
  // Kills every tween; returns how many.
  int kill_all(bool complete = false);

  // Tweens that are still running (or waiting out their delay) on objects that still exist.
  size_t active_count() const;
  size_t active_count(const GameObject& target) const;

  // Advances every tween by a frame: scaled tweens by `scaled_delta`, real-time ones by `unscaled_delta`.
  // Tweens made during this call start with the next one.
  void update(float scaled_delta, float unscaled_delta);

 private:
  friend class Tween;
  enum class Kind : uint8_t { Scale, Punch, FadeGroup, FadeGraphic };
  struct Data {
    Kind kind;
    bool started = false;
    bool dead = false;
    bool unscaled = false;
    uint8_t axes = 7;  // bit 0 x, 1 y, 2 z
    Ease ease = Ease::OutQuad;
    uint32_t slot = 0;
    int segments = 0;  // punch swings
    float elasticity = 1;
    float strength = 0;  // the punch's length
    int swing = 0;       // the punch's swing at the last step
    float duration = 0, delay = 0;
    float time = 0;  // since the tween was made, its delay included
    Handle object;   // the object the tween belongs to (kill and restart by object)
    Handle target;   // what it changes: the object itself, or a component on it
    Handle link;
    Vec3 from, to;   // fades use x
    std::function<void()> on_complete;
  };

  Tween make(Kind kind, GameObject& object, Handle target, Vec3 to, float duration);
  Data* find(uint32_t slot, uint32_t generation);
  void capture(Data& d);
  void apply(Data& d, float progress);
  Vec3 punch_offset(Data& d, float seconds);
  // Ends a tween by index, completing it when asked. `d` may not be used afterwards.
  void finish(size_t index, bool complete);
  void compact();

  Log* log_;
  std::vector<Data> tweens_;  // in creation order: of two tweens on one value, the later one wins
  std::vector<uint32_t> slot_index_, slot_generation_, free_slots_;
  size_t dead_ = 0;
  int busy_ = 0;  // passes over the list under way
};

}  // namespace cadence
