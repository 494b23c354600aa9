// Sprite reskins: an asset that lists, for each state of one animator controller, the keyframes of that state and
// the sprite to show from each keyframe's start on, so one controller drives differently drawn characters or
// palettes without copies of its clips. `Reskin` shows one sprite per keyframe, `ReskinDynamic` one of several
// alternatives (a facing, a colour) chosen by an index. Both run after the animation each frame, following their
// object's animator or, without one, the nearest parent's (skins under one animated model).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources.h"

namespace cadence::shop {

struct Keyframe {
  Resource<Sprite> sprite;
  int32_t frameNumber = 0;
  float normalizedTime = 0;
};

struct KeyframeDynamic {
  std::vector<Resource<Sprite>> sprites;
  int32_t frameNumber = 0;
  float normalizedTime = 0;
};

template <class K>
struct ReskinState {
  std::string name;
  int32_t hash = 0;  // the state's full-path hash in the controller
  std::vector<K> keyframes;
  bool isLooping = false;
};
using AnimatorState = ReskinState<Keyframe>;
using AnimatorStateDynamic = ReskinState<KeyframeDynamic>;

enum class DynamicSpriteSource { SameTexture = 0, SeparateTextures = 1 };

struct BaseAnimatorReskin {
  std::string animatorName;
  Resource<AnimatorController> animatorController;
};

// A ".reskin.json" file: {"animatorController": "Animators/Player", "states": [{"name": "Run", "isLooping": true,
// "keyframes": [{"sprite": "Sprites/Run0", "frameNumber": 0, "normalizedTime": 0}, …]}, …]}. A state's "hash"
// defaults to the one the controller gives a state of that name on its base layer.
struct AnimatorReskin : BaseAnimatorReskin {
  static constexpr const char* kind = "reskin";
  static std::vector<std::string> extensions() { return {".reskin.json"}; }
  static std::shared_ptr<AnimatorReskin> from_file(const std::filesystem::path& file, std::string& error);
  void Initialize(Resource<AnimatorController> controller, std::vector<AnimatorState> list);
  std::vector<AnimatorState> states;
};

// A ".reskin-dynamic.json" file: as above with "alternateCount", "dynamicSpriteSource" ("SameTexture" or
// "SeparateTextures", not used at run time) and each keyframe's "sprites", one per alternative (a keyframe with
// fewer than alternateCount refuses the file).
struct AnimatorReskinDynamic : BaseAnimatorReskin {
  static constexpr const char* kind = "dynamic reskin";
  static std::vector<std::string> extensions() { return {".reskin-dynamic.json"}; }
  static std::shared_ptr<AnimatorReskinDynamic> from_file(const std::filesystem::path& file, std::string& error);
  void Initialize(Resource<AnimatorController> controller, std::vector<AnimatorStateDynamic> list,
                  int32_t alternates, DynamicSpriteSource source);
  std::vector<AnimatorStateDynamic> states;
  int32_t alternateCount = 1;
  DynamicSpriteSource dynamicSpriteSource = DynamicSpriteSource::SameTexture;
};

// The keyframe to show at `normalized_time` (the fraction of the current pass) of a state with `n` keyframes
// starting at `time_of(k)`: searched cyclically from `start` mod n, the last keyframe reaching into the next
// pass; `start` (kept in range) when none holds it. n must be above 0.
template <class TimeOf>
int find_keyframe(int n, int start, float normalized_time, TimeOf time_of) {
  int from = ((start % n) + n) % n;
  for (int step = 0; step < n; ++step) {
    int k = (from + step) % n;
    int next = (k + 1) % n;
    float begin = time_of(k), end = time_of(next) + (next == 0 ? 1.f : 0.f);
    if (normalized_time >= begin && normalized_time < end) return k;
  }
  return from;
}

class Reskin : public Component {
 public:
  static void reflect(Reflect<Reskin>& r);

  Resource<AnimatorReskin> reskinAsset;
  Ref<SpriteRenderer> spriteRenderer;
  Ref<Animator> animator;
  bool isActive = false;
  float normalizedTime = 0;
  int keyframeIndex = 0;

  void start() override;
  void late_update() override;
  void SetReskin(Resource<AnimatorReskin> asset);
};

class ReskinDynamic : public Component {
 public:
  static void reflect(Reflect<ReskinDynamic>& r);

  Resource<AnimatorReskinDynamic> reskinAsset;
  Ref<SpriteRenderer> spriteRenderer;
  Ref<Animator> animator;
  bool isActive = false;
  float normalizedTime = 0;
  int keyframeIndex = 0;
  int alternateIndex = 0;

  void start() override;
  void late_update() override;
  void SetReskin(Resource<AnimatorReskinDynamic> asset);
  // Ignored for a negative index or one at or above the asset's alternateCount.
  void SetIndex(int index);

 private:
  bool warned_short_ = false;
};

}  // namespace cadence::shop
