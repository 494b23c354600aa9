// The animator of one object: runs the states of an animator controller by name, with parameters, triggers,
// transitions and the state behaviours, in the frame's animation pass on scaled time (or real time).
#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/resources.h"

namespace cadence {

enum class AnimatorUpdateMode {
  Normal,        // scaled time: stops when the game's time scale is 0
  UnscaledTime,  // real time: keeps running during a pause
};

template <>
struct FieldCodec<AnimatorUpdateMode> {
  // Written as "normal" or "unscaled".
  static std::string read(AnimatorUpdateMode& out, const nlohmann::json& j, LoadContext&);
};

// Where a layer's current state stands.
struct AnimatorStateInfo {
  std::string name;
  int layer = 0;
  int32_t full_path_hash = 0;
  int32_t short_name_hash = 0;
  // Passes played: 0 at the start, 1 at the end of the first pass, 2.6 in the third pass of a looping state.
  // It keeps growing past 1 for a state that does not loop.
  float normalized_time = 0;
  float length = 0;  // seconds of one pass at speed 1
  bool loop = false;
  float speed = 1;             // the state's own speed
  float speed_multiplier = 1;  // its speed parameter's value (1 without one)
  bool is_name(std::string_view n) const { return name == n; }
};

class Animator : public Component {
 public:
  static void reflect(Reflect<Animator>& r);

  // Multiplies the speed of every state; 0 freezes the animation without leaving the state.
  float speed = 1;
  AnimatorUpdateMode update_mode = AnimatorUpdateMode::Normal;

  const Resource<AnimatorController>& controller() const { return controller_; }
  // Replaces the state machine; the animator starts over from its initial states.
  void set_controller(Resource<AnimatorController> controller);

  // Plays the state of that name on `layer` (-1: the first layer that has it). With a normalized time the state
  // starts there (restarting it if it is the current one); without one, a state that is current goes on and another
  // starts from 0. The change happens in the next animation pass: behaviours hear of it then, and current_state()
  // reports it from then on. An unknown name logs a warning and changes nothing.
  void play(std::string_view state, int layer = -1,
            float normalized_time = -std::numeric_limits<float>::infinity());
  // The current state of a layer.
  AnimatorStateInfo current_state(int layer = 0) const;
  // The current state's full-path hash, normalized time and looping, without copying its name: for readers that
  // run every frame and must not allocate. False (nothing set) without a controller or such a layer.
  bool current_state_timing(int layer, int32_t& full_path_hash, float& normalized_time, bool& loop) const;
  bool has_state(int layer, std::string_view state) const;
  int layer_count() const;

  // --- Parameters. Names the controller does not declare log a warning.
  void set_float(std::string_view name, float value);
  float get_float(std::string_view name) const;
  void set_int(std::string_view name, int value);
  int get_int(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  // A trigger stays set until a transition takes it or it is reset.
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);

  // Back to the initial states at time 0 and the parameters' defaults; the initial states' behaviours are told of
  // their entry in the next pass (nobody is told of the exit). Deactivating the object does the same when it wakes
  // again; disabling the animator only pauses it.
  void rebind();

  // The first behaviour of type T on any state.
  template <class T>
  T* get_behaviour() const;
  // Takes a behaviour off its state (safe from the behaviour's own callback).
  void remove_behaviour(const StateMachineBehaviour& behaviour);

  // One animation pass of `dt` seconds (the animation system calls this).
  void advance(float dt);

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  struct LayerState {
    int state = 0;
    double time = 0;  // seconds into the state, at speed 1
    bool entered = false;
    int pending = -1;  // a state asked for by play()
    float pending_time = -std::numeric_limits<float>::infinity();
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };

  void bind();
  // Binds the controller last set, unless a pass is running (then it waits for the pass to end).
  void sync();
  int parameter(std::string_view name, AnimatorParameterType type, const char* what) const;
  float effective_speed(int layer) const;
  AnimatorStateInfo info(int layer) const;
  // Tells the state's behaviours; false if the pass must stop (the animator went away or was reset).
  enum class Call { Enter, Update, Exit };
  bool tell(int layer, int state, Call call);
  bool change_state(int layer, int to, double time);
  bool advance_layer(int layer, float dt);
  // Puts the sprite frame the current states show on the object's sprite renderer.
  void show_frames();

  Resource<AnimatorController> controller_;  // the one asked for (scene data, set_controller)
  Resource<AnimatorController> machine_;     // the one running, which layers_ and values_ follow
  std::vector<LayerState> layers_;
  std::vector<float> values_;  // parameter values by index
  std::map<std::string, Resource<Sprite>, std::less<>> frame_sprites_;  // flip-book frames, loaded once
  bool reset_on_enable_ = false;
  bool in_pass_ = false;
  bool rebind_after_pass_ = false;
  std::vector<std::unique_ptr<StateMachineBehaviour>> removed_;  // taken off during a pass, freed after it
  uint64_t epoch_ = 0;  // bumped by rebind and set_controller, so a pass notices them
  int32_t slot_ = -1;
  friend class AnimationSystem;
};

template <class T>
T* Animator::get_behaviour() const {
  for (const auto& l : layers_)
    for (const auto& list : l.behaviours)
      for (const auto& b : list)
        if (auto* t = dynamic_cast<T*>(b.get())) return t;
  return nullptr;
}

}  // namespace cadence
