// The engine: owns the clock, the services and the scenes, and runs one frame at a time in a fixed order.
// One engine exists at a time; components reach it through engine().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/wall_clock.h"

namespace cadence {

class Tweens;
class Physics;
class Physics2D;
class AnimationSystem;
class AudioSystem;

struct EngineConfig {
  std::filesystem::path content_dir;  // scenes, build list, resources
  std::filesystem::path data_dir;     // the player's saved data (settings, saves)
  uint32_t random_seed = 0;           // 0: seeded from the device
};

// Work the other engine parts add to the frame (physics, animation, tweens, drawing). The engine sets simulate,
// animate and audio to its own services; the rest are empty until set.
struct FrameHooks {
  std::function<void(float real_delta)> audio;  // sound clocks advance by the real time of the frame
  std::function<void(float step)> simulate;     // one physics step, contacts delivered
  std::function<void(float delta)> animate;
  std::function<void(float delta)> tween;
  std::function<void()> render;
  // Hands the frame's sounds to the sound output, after everything in the frame that may start or stop one.
  std::function<void()> sound_out;
  // Told of every button press that runs the button's on_click (headless runs print them).
  std::function<void(GameObject& button)> button_clicked;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine. Only valid while one exists.
  static Engine& current();
  static bool exists();

  Time& time() { return time_; }
  Log& log() { return log_; }
  Resources& resources() { return resources_; }
  SceneManager& scenes() { return scenes_; }
  Settings& settings() { return *settings_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  // The calendar date and time (the engine clock counts frames); tests set it.
  WallClock& wall_clock() { return wall_clock_; }
  Application& app() { return *app_; }
  Scheduler& scheduler() { return scheduler_; }
  // Scale punches, scales and fades; run from hooks.tween (engine/tween/tweens.h).
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }
  Physics2D& physics_2d() { return *physics_2d_; }
  AnimationSystem& animation() { return *animation_; }
  AudioSystem& audio() { return *audio_; }
  const EngineConfig& config() const { return config_; }
  FrameHooks hooks;

  // Runs one frame that took `real_seconds` of real time. The order of a frame:
  //  1. the clock advances (scaled delta = min(real, maximum) × time scale), input is sampled, playing sounds
  //     advance by the real frame time
  //  2. start() for components enabled since the last frame
  //  3. physics steps, as many as the scaled time owes: fixed_update(), simulation and contacts,
  //     then routines waiting for the physics step
  //  4. start() for components enabled by the physics callbacks
  //  5. update()
  //  6. due delayed calls, then routines waiting for the next frame, seconds, a condition or another routine
  //  7. animation
  //  8. late_update()
  //  9. tweens
  // 10. drawing (desktop front-end only)
  // 11. routines waiting for the end of the frame (pulses set earlier in the frame are cleared here)
  // 12. deferred destruction, then the scene loads and unloads requested in the frame; settings are saved if changed
  // 13. the sounds of the frame go to the sound output (desktop front-end, or offline in tests)
  // A component takes part in 3, 5 and 8 only after its start() has run, and within each pass components run by
  // their type's execution order, then by creation order.
  void step(double real_seconds);

  // --- Objects
  // A new empty object at the root of the active scene, or under `parent`.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  // Builds a copy of a template under `parent` (or at the root of the active scene); null, with a logged error, if
  // the template is bad.
  GameObject* instantiate(const Template& t, GameObject* parent = nullptr);
  GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  // Destroys an object or component at the end of this frame (or `delay` scaled seconds later).
  void destroy(GameObject* object, float delay = 0);
  void destroy(Component* component, float delay = 0);
  // Destroys at once: on_disable and on_destroy run before this returns, and references read null.
  void destroy_immediate(GameObject& object);
  void destroy_immediate(Component& component);

  // --- Finding, in every loaded scene
  // The active object with this name, or at this "/"-separated path from a root.
  GameObject* find(std::string_view name_or_path) const;
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const;

  // Logs an exception that escaped a callback, naming the object; the frame goes on.
  void report(const std::exception& e, const Component& where, std::string_view callback);

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  friend class Scheduler;

  // One pass of a callback over the components that take part in it, sorted by execution order.
  struct Pass {
    struct Entry {
      int order;
      uint64_t sequence;
      Handle component;
      friend bool operator<(const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
      }
    };
    std::vector<Entry> entries, pending;
    size_t dead = 0;
    void merge_pending();
    template <class F>
    void run(F&& call);
  };

  void run_starts();
  void physics_steps();
  void process_destroys();
  GameObject& place(std::unique_ptr<GameObject> owned, GameObject* parent, const Vec3* position, const Quat* rotation);
  // Wakes (awake, on_enable) the components of trees that have just become active, by execution order.
  void activate_trees(std::span<GameObject* const> roots);
  void activate_tree(GameObject& root) {
    GameObject* one = &root;
    activate_trees({&one, 1});
  }
  static void mark_inactive(GameObject& o, std::vector<Handle>& comps);
  void deactivate_tree(GameObject& root);
  void on_component_enabled(Component& c);
  void on_component_disabled(Component& c);
  void queue_start(Component& c);
  void destroy_tree(GameObject& object);
  void finish_component(Component& c);
  std::vector<GameObject*> all_objects(bool include_inactive) const;

  EngineConfig config_;
  Time time_;
  Log log_;
  Resources resources_;
  Input input_;
  Random random_;
  WallClock wall_clock_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Physics2D> physics_2d_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<AudioSystem> audio_;
  Scheduler scheduler_;
  SceneManager scenes_;
  std::unique_ptr<Tweens> tweens_;
  Pass fixed_pass_, update_pass_, late_pass_;
  std::vector<Handle> start_queue_;
  struct TimedDestroy {
    Handle target;
    double at;
  };
  std::vector<Handle> destroy_queue_;
  std::vector<TimedDestroy> timed_destroys_;
};

// The running engine.
inline Engine& engine() { return Engine::current(); }

template <class T>
T* Engine::find_object_of_type(bool include_inactive) const {
  for (GameObject* o : all_objects(include_inactive))
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type(bool include_inactive) const {
  std::vector<T*> out;
  for (GameObject* o : all_objects(include_inactive))
    for (T* t : o->get_components<T>()) out.push_back(t);
  return out;
}

}  // namespace cadence
