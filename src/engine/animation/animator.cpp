/*
 * Runs a controller's states for one object. advance() is the pass: it syncs to the controller
 * last set, moves the layers on in order through advance_layer(), then show_frames() puts the
 * resulting sprite on the object. Calls from outside mostly leave marks for it: play() stores a
 * pending state, and parameters and triggers land in values_, where speeds and transitions read
 * them. State behaviours are game code called in mid-pass and may reset the animator, replace its
 * controller or destroy it; epoch_, in_pass_ and the object's handle let the pass notice that and
 * stop.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"

namespace cadence {

std::string FieldCodec<AnimatorUpdateMode>::read(AnimatorUpdateMode& out, const nlohmann::json& j, LoadContext&) {
  if (j == "normal") out = AnimatorUpdateMode::Normal;
  else if (j == "unscaled") out = AnimatorUpdateMode::UnscaledTime;
  else return "expected \"normal\" or \"unscaled\", got " + j.dump();
  return {};
}

void Animator::reflect(Reflect<Animator>& r) {
  r.name("Animator")
      .field("controller", &Animator::controller_)
      .field("speed", &Animator::speed)
      .field("update_mode", &Animator::update_mode);
}

void Animator::awake() { sync(); }

void Animator::on_enable() {
  engine().animation().add(*this);
  if (reset_on_enable_) {
    reset_on_enable_ = false;
    rebind();
  }
}

void Animator::on_disable() {
  engine().animation().remove(*this);
  // Still enabled: the object went inactive (a pooled object put away), and it starts over when it wakes again.
  // A disabled animator only stands still.
  if (enabled()) reset_on_enable_ = true;
}

void Animator::set_controller(Resource<AnimatorController> controller) {
  controller_ = std::move(controller);
  if (in_pass_) {
    // The behaviours of the old machine may be running right now: the pass stops, and they are replaced after it.
    ++epoch_;
    rebind_after_pass_ = true;
    return;
  }
  // bind() and not sync(): setting the controller that already runs starts it over as well.
  bind();
}

// Rebuilds only when the requested controller differs from the running one. During a pass it does
// nothing, because bind() would destroy layers and behaviours the pass is still using.
void Animator::sync() {
  // Scene data sets the controller before the object wakes (perhaps long before, on an inactive object).
  if (!in_pass_ && !(machine_ == controller_)) bind();
}

// Builds layers_ and values_ afresh, with new behaviour objects. Without a controller both stay
// empty and layer_count() is 0. New layers have `entered` false, so the next pass tells the
// initial states of their entry.
void Animator::bind() {
  ++epoch_;
  layers_.clear();
  values_.clear();
  machine_ = controller_;
  if (!machine_) return;
  const AnimatorController& c = *machine_;
  for (const auto& p : c.parameters) values_.push_back(p.default_value);
  layers_.resize(c.layers.size());
  for (size_t i = 0; i < c.layers.size(); ++i) {
    const AnimatorLayerDef& def = c.layers[i];
    LayerState& l = layers_[i];
    l.state = def.default_state;
    l.behaviours.resize(def.states.size());
    for (size_t s = 0; s < def.states.size(); ++s)
      for (const auto& b : def.states[s].behaviours) {
        std::unique_ptr<StateMachineBehaviour> made;
        // Checked when the controller loaded, so this fails only if the type changed since.
        if (std::string err = BehaviourRegistry::make(*b.type, *b.fields, made); !err.empty())
          engine().log().error(machine_.path() + ": " + err, game_object());
        else
          l.behaviours[s].push_back(std::move(made));
      }
  }
}

// Unlike bind() it keeps the behaviour objects, so a behaviour may call it during a pass: the new
// epoch_ makes tell() return false and the pass stops there. A pending play() is dropped.
void Animator::rebind() {
  sync();
  ++epoch_;
  if (!machine_) return;
  for (size_t i = 0; i < machine_->parameters.size() && i < values_.size(); ++i)
    values_[i] = machine_->parameters[i].default_value;
  for (size_t i = 0; i < layers_.size(); ++i) {
    LayerState& l = layers_[i];
    l.state = machine_->layers[i].default_state;
    l.time = 0;
    l.entered = false;
    l.pending = -1;
  }
}

int Animator::layer_count() const {
  const_cast<Animator*>(this)->sync();
  return static_cast<int>(layers_.size());
}

bool Animator::has_state(int layer, std::string_view state) const {
  // layer_count() stands first because it syncs; machine_ may be out of date before that.
  return layer_count() > 0 && machine_ && layer >= 0 && layer < layer_count() && machine_->layers[layer].find(state) >= 0;
}

// Only notes the request; a second play() on the same layer before advance_layer() acts on it
// replaces the first. A layer number past the end finds nothing and ends in the same warning as an
// unknown name.
void Animator::play(std::string_view state, int layer, float normalized_time) {
  sync();
  int found = -1, at = -1;
  if (machine_) {
    if (layer < 0) {
      for (int i = 0; i < layer_count() && found < 0; ++i)
        if ((found = machine_->layers[i].find(state)) >= 0) at = i;
    } else if (layer < layer_count()) {
      found = machine_->layers[layer].find(state);
      at = layer;
    }
  }
  if (found < 0) {
    engine().log().warning("Animator: no state '" + std::string(state) + "'" +
                               (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()) + " to play",
                           game_object().path());
    return;
  }
  layers_[at].pending = found;
  layers_[at].pending_time = normalized_time;
}

float Animator::effective_speed(int layer) const {
  const AnimatorStateDef& s = machine_->layers[layer].states[layers_[layer].state];
  float mult = 1;
  // A parameter at 3 with a state speed of 0.5 and an animator speed of 2 gives 3.
  if (!s.speed_parameter.empty()) mult = values_[machine_->find_parameter(s.speed_parameter)];
  return speed * s.speed * mult;
}

AnimatorStateInfo Animator::info(int layer) const {
  AnimatorStateInfo out;
  const LayerState& l = layers_[layer];
  const AnimatorStateDef& s = machine_->layers[layer].states[l.state];
  out.name = s.name;
  out.layer = layer;
  out.full_path_hash = s.full_path_hash;
  out.short_name_hash = s.short_name_hash;
  // A state of no length is over as soon as it begins.
  out.normalized_time = s.length > 0 ? static_cast<float>(l.time / s.length) : 1.f;
  out.length = s.length;
  out.loop = s.loop;
  out.speed = s.speed;
  out.speed_multiplier = s.speed_parameter.empty() ? 1.f : values_[machine_->find_parameter(s.speed_parameter)];
  return out;
}

bool Animator::current_state_timing(int layer, int32_t& full_path_hash, float& normalized_time, bool& loop) const {
  const_cast<Animator*>(this)->sync();
  if (!machine_ || layer < 0 || layer >= layer_count()) return false;
  const LayerState& l = layers_[layer];
  const AnimatorStateDef& s = machine_->layers[layer].states[l.state];
  full_path_hash = s.full_path_hash;
  normalized_time = s.length > 0 ? static_cast<float>(l.time / s.length) : 1.f;
  loop = s.loop;
  return true;
}

AnimatorStateInfo Animator::current_state(int layer) const {
  const_cast<Animator*>(this)->sync();
  if (!machine_ || layer < 0 || layer >= layer_count()) return {};
  return info(layer);
}

// --- Parameters --------------------------------------------------------------------------------------------------

int Animator::parameter(std::string_view name, AnimatorParameterType type, const char* what) const {
  const_cast<Animator*>(this)->sync();
  int p = machine_ ? machine_->find_parameter(name) : -1;
  // A wrong type is treated like an unknown name: set_bool() on a trigger logs the warning and
  // sets nothing.
  if (p < 0 || machine_->parameters[p].type != type) {
    engine().log().warning("Animator: no " + std::string(what) + " parameter '" + std::string(name) + "'",
                           game_object().path());
    return -1;
  }
  return p;
}

void Animator::set_float(std::string_view name, float value) {
  if (int p = parameter(name, AnimatorParameterType::Float, "float"); p >= 0) values_[p] = value;
}
float Animator::get_float(std::string_view name) const {
  int p = parameter(name, AnimatorParameterType::Float, "float");
  return p >= 0 ? values_[p] : 0.f;
}
void Animator::set_int(std::string_view name, int value) {
  if (int p = parameter(name, AnimatorParameterType::Int, "int"); p >= 0) values_[p] = static_cast<float>(value);
}
int Animator::get_int(std::string_view name) const {
  int p = parameter(name, AnimatorParameterType::Int, "int");
  return p >= 0 ? static_cast<int>(values_[p]) : 0;
}
void Animator::set_bool(std::string_view name, bool value) {
  if (int p = parameter(name, AnimatorParameterType::Bool, "bool"); p >= 0) values_[p] = value ? 1.f : 0.f;
}
bool Animator::get_bool(std::string_view name) const {
  int p = parameter(name, AnimatorParameterType::Bool, "bool");
  return p >= 0 && values_[p] != 0;
}
void Animator::set_trigger(std::string_view name) {
  if (int p = parameter(name, AnimatorParameterType::Trigger, "trigger"); p >= 0) values_[p] = 1;
}
void Animator::reset_trigger(std::string_view name) {
  if (int p = parameter(name, AnimatorParameterType::Trigger, "trigger"); p >= 0) values_[p] = 0;
}

void Animator::remove_behaviour(const StateMachineBehaviour& behaviour) {
  for (auto& l : layers_)
    for (auto& list : l.behaviours)
      for (auto& b : list)
        if (b.get() == &behaviour) {
          // Kept alive until the pass ends: the behaviour may be the one asking, from its own callback.
          removed_.push_back(std::move(b));
          if (!in_pass_) removed_.clear();
          return;
        }
}

// --- The pass ----------------------------------------------------------------------------------------------------

bool Animator::tell(int layer, int state, Call call) {
  // A callback may destroy or reset this animator, so its handle and epoch are copied to locals
  // first and compared after each one.
  const Handle self = handle();
  const uint64_t epoch = epoch_;
  auto& list = layers_[layer].behaviours[state];
  if (list.empty()) return true;
  // info() describes the layer's current state, so `state` must be that one; the behaviours in the
  // list share this snapshot.
  const AnimatorStateInfo state_info = info(layer);
  // Removal leaves an empty slot, so the list keeps its length while it is walked.
  for (size_t k = 0; k < list.size(); ++k) {
    StateMachineBehaviour* b = list[k].get();
    if (!b) continue;
    try {
      switch (call) {
        case Call::Enter: b->on_state_enter(*this, state_info, layer); break;
        case Call::Update: b->on_state_update(*this, state_info, layer); break;
        case Call::Exit: b->on_state_exit(*this, state_info, layer); break;
      }
    } catch (const std::exception& e) {
      if (object_table::find(self) == this) engine().report(e, *this, b->type().name);
    }
    // The handle is looked up first: epoch_ may be read only if the object still exists.
    if (object_table::find(self) != this || epoch_ != epoch) return false;
  }
  return true;
}

// Exit is told while the old state is current, Enter once the new one is. On false the caller must
// not touch the layer again, as the animator may be gone; if Exit caused the stop, the switch has
// not happened.
bool Animator::change_state(int layer, int to, double time) {
  if (!tell(layer, layers_[layer].state, Call::Exit)) return false;
  layers_[layer].state = to;
  layers_[layer].time = time;
  return tell(layer, to, Call::Enter);
}

bool Animator::advance_layer(int layer, float dt) {
  // Stays valid while the pass goes on: set_controller() changes controller_ at once but leaves
  // machine_ until the pass is over.
  const auto& def = machine_->layers[layer];
  LayerState& l = layers_[layer];
  // 0.25 of a state 2 seconds long is 0.5 seconds; the default of minus infinity, meaning no time
  // given, becomes 0.
  auto start_time = [&](int state, float normalized) {
    return std::isfinite(normalized) ? double(normalized) * def.states[state].length : 0.0;
  };
  if (!l.entered) {
    // The first pass (or the first after a reset) enters the initial state, or the one already asked for.
    if (l.pending >= 0) {
      l.state = l.pending;
      l.time = start_time(l.pending, l.pending_time);
      l.pending = -1;
    }
    l.entered = true;
    // Entering takes up this pass: dt is not added and no transition is tried until the next one.
    return tell(layer, l.state, Call::Enter);
  }
  if (l.pending >= 0) {
    const int to = l.pending;
    const float at = l.pending_time;
    // Cleared before the callbacks run, so a play() made in one of them is kept for the next pass.
    l.pending = -1;
    // A state played in this frame starts where it was asked to; it advances from the next pass.
    if (to != l.state || std::isfinite(at)) return change_state(layer, to, start_time(to, at));
  }
  float eff = effective_speed(layer);
  l.time += double(dt) * eff;
  if (!tell(layer, l.state, Call::Update)) return false;
  // Transitions; a chain of states that end within this pass is followed, up to a bound (states of no length).
  for (int guard = 0; guard < 16; ++guard) {
    const AnimatorStateDef& s = def.states[layers_[layer].state];
    const float nt = info(layer).normalized_time;
    const AnimatorTransitionDef* taken = nullptr;
    int trigger = -1;
    for (const auto& t : s.transitions) {
      int p = t.trigger.empty() ? -1 : machine_->find_parameter(t.trigger);
      // A negative exit_time means no time condition and p < 0 no trigger; where both are given,
      // both must hold. The first match wins, so the order in the list matters.
      if ((t.exit_time < 0 || nt >= t.exit_time) && (p < 0 || values_[p] != 0)) {
        taken = &t;
        trigger = p;
        break;
      }
    }
    if (!taken) break;
    // Used up before the callbacks, so one that sets the trigger again is heard, and the next
    // round of the loop cannot take the same firing twice.
    if (trigger >= 0) values_[trigger] = 0;
    // Time past the end is handed on, so a chain of states keeps the clock exact.
    double carry = 0;
    // Example: with length 1, speed 2 and exit_time 1, an nt of 1.1 leaves 0.1 of a pass, or 0.05
    // seconds of dt; a next state at speed 3 then starts at 0.15. Without an exit_time nothing is
    // carried.
    if (taken->exit_time >= 0 && eff != 0) carry = (double(nt) - taken->exit_time) * s.length / eff;
    if (!change_state(layer, taken->to, 0)) return false;
    // Read again for the state just entered. Its time is set after Enter, so behaviours are told
    // of the entry with the state at 0.
    eff = effective_speed(layer);
    layers_[layer].time = carry * eff;
  }
  return true;
}

void Animator::advance(float dt) {
  // Must come before in_pass_ is set, since sync() does nothing during a pass.
  sync();
  if (!machine_ || layers_.empty()) return;
  const Handle self = handle();
  in_pass_ = true;
  for (int i = 0; i < layer_count(); ++i)
    if (!advance_layer(i, dt)) {
      if (object_table::find(self) != this) return;  // destroyed by a behaviour: nothing of it may be touched
      break;
    }
  in_pass_ = false;
  removed_.clear();
  // Adopts the controller last set, even if several were set during the pass. It comes before
  // show_frames(), so the new initial states' frames appear in this same pass.
  if (rebind_after_pass_) {
    rebind_after_pass_ = false;
    bind();
  }
  show_frames();
}

void Animator::show_frames() {
  if (!machine_) return;
  SpriteRenderer* renderer = nullptr;
  for (int i = 0; i < layer_count() && i < static_cast<int>(layers_.size()); ++i) {
    const AnimatorStateDef& s = machine_->layers[i].states[layers_[i].state];
    if (s.frames.empty()) continue;
    if (!renderer && !(renderer = game_object().get_component<SpriteRenderer>())) return;
    float t = info(i).normalized_time;
    // 2.6 becomes 0.6 in a looping state and 1 in one that does not loop.
    t = s.loop ? t - std::floor(t) : std::clamp(t, 0.f, 1.f);
    const size_t n = s.frames.size();
    // With 4 frames, 0.6 gives index 2; a t of 1 would give 4 and is held at the last, 3.
    const std::string& path = s.frames[std::min(n - 1, static_cast<size_t>(t * static_cast<float>(n)))];
    auto it = frame_sprites_.find(path);
    // A failed load is cached as well, so its error is logged once per path and the renderer is
    // left as it is. The cache outlives a change of controller.
    if (it == frame_sprites_.end()) {
      std::string error;
      auto sprite = engine().resources().load<Sprite>(path, &error);
      if (!sprite) engine().log().error(controller_.path() + ": state " + s.name + ": frames: " + error, game_object());
      it = frame_sprites_.emplace(path, sprite).first;
    }
    // Later layers draw over earlier ones, so the last layer with frames has the say.
    if (it->second) renderer->sprite = it->second;
  }
}

}  // namespace cadence
