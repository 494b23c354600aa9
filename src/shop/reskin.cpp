/*
 * Loads reskin assets from JSON and, after the animation has run, replaces the sprite it set with
 * the one the asset lists for the same state and moment. Each from_file builds its asset through
 * AssetReader, which stops at the first fault, and returns null with the reason in the error
 * string. The components find their renderer and animator in start; late_update then asks
 * current_keyframe for the keyframe and writes its sprite to the renderer. The keyframe index is
 * kept between frames as the starting point of the next search.
 */
#include "shop/reskin.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cadence::shop {

namespace {

// Reads one asset file; every message names the file and the field.
class AssetReader {
 public:
  AssetReader(const std::filesystem::path& file, std::string& error) : file_(file.string()), error_(error) {}

  // The result is false whatever the arguments, so a check can report and give up in one return
  // statement.
  bool fail(const std::string& where, const std::string& what) {
    error_ = fmt::format("{}: {}: {}", file_, where, what);
    return false;
  }
  bool number(const nlohmann::json& j, const char* key, const std::string& where, float& out, bool required) {
    auto it = j.find(key);
    // A missing optional key counts as success and leaves out untouched, so the caller's default
    // stands; integer treats a missing key the same way.
    if (it == j.end()) return required ? fail(where, fmt::format("\"{}\" is missing", key)) : true;
    if (!it->is_number()) return fail(where + "." + key, "not a number");
    out = it->get<float>();
    return true;
  }
  bool integer(const nlohmann::json& j, const char* key, const std::string& where, int32_t& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    // A number written with a fraction part is refused even when it is whole: 3 passes, 3.0 does
    // not.
    if (!it->is_number_integer()) return fail(where + "." + key, "not a whole number");
    out = it->get<int32_t>();
    return true;
  }
  bool sprite(const nlohmann::json& j, const std::string& where, Resource<Sprite>& out) {
    if (!j.is_string()) return fail(where, "not a sprite path");
    std::string why;
    out = Engine::current().resources().load<Sprite>(j.get<std::string>(), &why);
    return out ? true : fail(where, why);
  }
  bool base(const nlohmann::json& j, BaseAnimatorReskin& out) {
    if (!j.is_object()) return fail("top", "not a JSON object");
    if (auto it = j.find("animatorController"); it != j.end()) {
      if (!it->is_string()) return fail("animatorController", "not a controller path");
      std::string why;
      out.animatorController = Engine::current().resources().load<AnimatorController>(it->get<std::string>(), &why);
      if (!out.animatorController) return fail("animatorController", why);
      out.animatorName = out.animatorController.name();
    }
    // Read after the controller, so that a name given in the file wins over the controller's own.
    if (auto it = j.find("animatorName"); it != j.end() && it->is_string()) out.animatorName = it->get<std::string>();
    return true;
  }
  // Reads what both kinds of asset share and leaves the sprites of each keyframe to read_keyframe,
  // which must report its own failure and return false. States are appended as they are read, so
  // after a failure out holds the earlier ones and the caller has to drop the asset.
  template <class K, class ReadKeyframe>
  bool states(const nlohmann::json& j, std::vector<ReskinState<K>>& out, ReadKeyframe read_keyframe) {
    auto it = j.find("states");
    if (it == j.end() || !it->is_array()) return fail("states", "missing or not a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const nlohmann::json& s = (*it)[i];
      std::string where = fmt::format("states[{}]", i);
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
        return fail(where, "a state needs a \"name\"");
      ReskinState<K> state;
      state.name = s["name"].get<std::string>();
      state.hash = string_to_hash("Base Layer." + state.name);
      // The hash worked out from the name is already in place and is overwritten only if the file
      // gives one: a state "Run" without a "hash" keeps that of "Base Layer.Run".
      if (!integer(s, "hash", where, state.hash)) return false;
      if (s.contains("isLooping")) {
        if (!s["isLooping"].is_boolean()) return fail(where + ".isLooping", "not true or false");
        state.isLooping = s["isLooping"].get<bool>();
      }
      // A state may leave its keyframes out; the list is then empty and current_keyframe leaves
      // the animation's sprite alone. The const reference keeps the temporary alive for the loop.
      const nlohmann::json& ks = s.contains("keyframes") ? s["keyframes"] : nlohmann::json::array();
      if (!ks.is_array()) return fail(where + ".keyframes", "not a list");
      for (size_t k = 0; k < ks.size(); ++k) {
        std::string kw = fmt::format("{}.keyframes[{}]", where, k);
        if (!ks[k].is_object()) return fail(kw, "not an object");
        K key;
        // The time is required because the search compares it; a missing frameNumber stays 0. The
        // checks run left to right and stop at the first failure, so its message is the one
        // reported.
        if (!integer(ks[k], "frameNumber", kw, key.frameNumber) ||
            !number(ks[k], "normalizedTime", kw, key.normalizedTime, true) || !read_keyframe(ks[k], kw, key))
          return false;
        state.keyframes.push_back(std::move(key));
      }
      out.push_back(std::move(state));
    }
    return true;
  }

 private:
  std::string file_;
  // The caller's own string, which must outlive the reader; a second failure would replace the
  // first message.
  std::string& error_;
};

// Steps 1 to 4 of the frame: the keyframe of the animator's current state, or null to leave the animation's own
// sprite (no state of the asset, or one with no keyframes).
template <class K>
const K* current_keyframe(const std::vector<ReskinState<K>>& states, const Animator& animator, float& normalized,
                          int& index) {
  int32_t hash;
  float raw;
  bool loop;
  if (!animator.current_state_timing(0, hash, raw, loop)) return nullptr;
  // The whole part of raw counts finished passes and is dropped: 2.75 becomes 0.75, three quarters
  // through the third pass.
  normalized = std::clamp(raw - std::floor(raw), 0.f, 1.f);
  const ReskinState<K>* state = nullptr;
  // The first state with the hash wins, so a second entry for the same state would never show.
  for (const auto& s : states)
    if (s.hash == hash) {
      state = &s;
      break;
    }
  // Returning here leaves index as it was, though normalized has already been updated.
  if (!state || state->keyframes.empty()) return nullptr;
  const auto& keys = state->keyframes;
  int n = static_cast<int>(keys.size());
  // A state that does not loop holds its last keyframe once raw reaches 1, where the fraction
  // would start again from 0. With keyframes at 0 and 0.5 and raw 1.2, a looping state shows
  // keyframe 0 and the other keyframe 1. The index may come from a state with more keyframes;
  // find_keyframe brings it into range.
  if (state->isLooping || raw < 1)
    index = find_keyframe(n, index, normalized, [&](int k) { return keys[k].normalizedTime; });
  else
    index = n - 1;
  // Points into the asset's own list, so it holds only while the asset lives and its states are
  // unchanged.
  return &keys[index];
}

// A missing renderer gives an empty reference, which late_update takes as nothing to do.
Ref<SpriteRenderer> own_renderer(GameObject& o) {
  SpriteRenderer* r = o.get_component<SpriteRenderer>();
  return r ? Ref<SpriteRenderer>(*r) : Ref<SpriteRenderer>();
}

// The object's own animator; else the nearest parent's, so that several skins (children of one animated model,
// one shown at a time) follow the one animator the character's controller plays.
Ref<Animator> driving_animator(GameObject& o) {
  Animator* a = o.get_component_in_parent<Animator>();
  return a ? Ref<Animator>(*a) : Ref<Animator>();
}

void set_sprite(SpriteRenderer& r, const Resource<Sprite>& s) {
  if (!(r.sprite == s)) r.sprite = s;
}

}  // namespace

void AnimatorReskin::Initialize(Resource<AnimatorController> controller, std::vector<AnimatorState> list) {
  // The name is read before the move below, after which controller can no longer be relied on.
  animatorName = controller ? controller.name() : std::string();
  animatorController = std::move(controller);
  states = std::move(list);
}

void AnimatorReskinDynamic::Initialize(Resource<AnimatorController> controller,
                                       std::vector<AnimatorStateDynamic> list, int32_t alternates,
                                       DynamicSpriteSource source) {
  animatorName = controller ? controller.name() : std::string();
  animatorController = std::move(controller);
  states = std::move(list);
  alternateCount = alternates;
  dynamicSpriteSource = source;
}

std::shared_ptr<AnimatorReskin> AnimatorReskin::from_file(const std::filesystem::path& file, std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  AssetReader r(file, error);
  auto out = std::make_shared<AnimatorReskin>();
  if (!r.base(j, *out)) return nullptr;
  // The reader fills the asset in place; on failure the half-read asset is dropped and the caller
  // gets null.
  bool ok = r.states<Keyframe>(j, out->states, [&](const nlohmann::json& k, const std::string& where, Keyframe& key) {
    return k.contains("sprite") ? r.sprite(k["sprite"], where + ".sprite", key.sprite)
                                : r.fail(where, "\"sprite\" is missing");
  });
  return ok ? out : nullptr;
}

std::shared_ptr<AnimatorReskinDynamic> AnimatorReskinDynamic::from_file(const std::filesystem::path& file,
                                                                        std::string& error) {
  nlohmann::json j;
  if (!read_json_file(file, j, error)) return nullptr;
  AssetReader r(file, error);
  auto out = std::make_shared<AnimatorReskinDynamic>();
  // alternateCount is read before the states because the keyframe reader compares against it,
  // wherever the key stands in the file.
  if (!r.base(j, *out) || !r.integer(j, "alternateCount", "top", out->alternateCount)) return nullptr;
  // This also keeps the cast to size_t further down from turning a negative count into a huge one.
  if (out->alternateCount < 1) {
    r.fail("alternateCount", "must be at least 1");
    return nullptr;
  }
  if (auto it = j.find("dynamicSpriteSource"); it != j.end()) {
    // Accepts the name or its number, 0 or 1; with the key absent, SameTexture stands.
    if (*it == "SameTexture" || *it == 0) out->dynamicSpriteSource = DynamicSpriteSource::SameTexture;
    else if (*it == "SeparateTextures" || *it == 1) out->dynamicSpriteSource = DynamicSpriteSource::SeparateTextures;
    else {
      r.fail("dynamicSpriteSource", "neither \"SameTexture\" nor \"SeparateTextures\"");
      return nullptr;
    }
  }
  bool ok = r.states<KeyframeDynamic>(
      j, out->states, [&](const nlohmann::json& k, const std::string& where, KeyframeDynamic& key) {
        auto it = k.find("sprites");
        if (it == k.end() || !it->is_array()) return r.fail(where, "\"sprites\" is missing or not a list");
        // Every keyframe holds every alternative: a short list would leave some index showing nothing of the
        // reskin, which SetIndex cannot know.
        if (it->size() < static_cast<size_t>(out->alternateCount))
          return r.fail(where + ".sprites", fmt::format("{} sprites for alternateCount {}", it->size(),
                                                        out->alternateCount));
        // Sprites beyond alternateCount are loaded and kept, but SetIndex does not reach them:
        // with a count of 3 and four sprites, the highest index it takes is 2.
        for (size_t i = 0; i < it->size(); ++i) {
          Resource<Sprite> s;
          if (!r.sprite((*it)[i], fmt::format("{}.sprites[{}]", where, i), s)) return false;
          key.sprites.push_back(std::move(s));
        }
        return true;
      });
  return ok ? out : nullptr;
}

void Reskin::reflect(Reflect<Reskin>& r) {
  r.name("Reskin").field("reskinAsset", &Reskin::reskinAsset);
}

// Renderer and animator are looked up once, so one added to the object later is not picked up.
void Reskin::start() {
  spriteRenderer = own_renderer(game_object());
  animator = driving_animator(game_object());
  isActive = static_cast<bool>(reskinAsset);
}

void Reskin::SetReskin(Resource<AnimatorReskin> asset) {
  reskinAsset = std::move(asset);
  // isActive has to follow the asset, since late_update reads reskinAsset without a check of its
  // own once isActive is true. Code that clears reskinAsset should therefore go through here.
  isActive = static_cast<bool>(reskinAsset);
}

void Reskin::late_update() {
  if (!isActive) return;
  Animator* a = animator.get();
  SpriteRenderer* r = spriteRenderer.get();
  if (!a || !r) return;
  // The lookup updates normalizedTime and keyframeIndex through references. Without a keyframe the
  // renderer keeps the sprite it has.
  if (const Keyframe* k = current_keyframe(reskinAsset->states, *a, normalizedTime, keyframeIndex))
    set_sprite(*r, k->sprite);
}

void ReskinDynamic::reflect(Reflect<ReskinDynamic>& r) {
  r.name("ReskinDynamic")
      .field("reskinAsset", &ReskinDynamic::reskinAsset)
      .field("alternateIndex", &ReskinDynamic::alternateIndex)
      .operation("SetIndex", &ReskinDynamic::SetIndex);
}

void ReskinDynamic::start() {
  spriteRenderer = own_renderer(game_object());
  animator = driving_animator(game_object());
  isActive = static_cast<bool>(reskinAsset);
}

// alternateIndex is kept, so a new asset with fewer alternatives may have no sprite for it;
// late_update checks for that.
void ReskinDynamic::SetReskin(Resource<AnimatorReskinDynamic> asset) {
  reskinAsset = std::move(asset);
  isActive = static_cast<bool>(reskinAsset);
}

void ReskinDynamic::SetIndex(int index) {
  // Without an asset every index is dropped, so SetReskin has to come before SetIndex.
  if (reskinAsset && index >= 0 && index < reskinAsset->alternateCount) alternateIndex = index;
}

void ReskinDynamic::late_update() {
  if (!isActive) return;
  Animator* a = animator.get();
  SpriteRenderer* r = spriteRenderer.get();
  if (!a || !r) return;
  const KeyframeDynamic* k = current_keyframe(reskinAsset->states, *a, normalizedTime, keyframeIndex);
  if (!k) return;
  // Files are checked when they load; an asset made in code may still be short.
  if (alternateIndex < 0 || static_cast<size_t>(alternateIndex) >= k->sprites.size()) {
    // One warning for the life of the component: another keyframe or asset that is short later
    // passes silently.
    if (!warned_short_) {
      warned_short_ = true;
      engine().log().warning(fmt::format("{}: a keyframe has {} sprites, none for alternative {}: the animation's "
                                         "own sprite shows",
                                         reskinAsset.path(), k->sprites.size(), alternateIndex),
                             game_object());
    }
    return;
  }
  set_sprite(*r, k->sprites[alternateIndex]);
}

}  // namespace cadence::shop
