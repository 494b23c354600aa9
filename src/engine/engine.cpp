/*
 * Runs the game frame by frame and controls how objects come to life and end. Each step advances
 * the clock, runs queued starts, then makes the callback passes with the scheduler and service
 * hooks between them, and finishes with destruction and scene changes. Enabled components go
 * through a start queue, and only after start() do they join the sorted passes. Callbacks can
 * create, disable or destroy almost anything, so queues and passes hold handles and look them up
 * again instead of keeping pointers. Flags on each component are set before its callback runs,
 * which keeps nested calls from repeating it.
 */
#include "engine/engine.h"

#include <algorithm>
#include <deque>
#include <random>

#include "engine/render/camera.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/scene_builder.h"
#include "engine/tween/tweens.h"
#include "engine/types.h"

namespace cadence {

namespace {
// Set by the constructor and cleared by the destructor; current() throws while it is null.
Engine* g_current = nullptr;

uint32_t device_seed() {
  std::random_device rd;
  return rd();
}
}  // namespace

// Advances both clocks. With a maximum of 0.1 and a time scale of 2, a real frame of 0.5 s adds
// 0.5 to the unscaled time but min(0.5, 0.1) × 2 = 0.2 to the scaled time and to the physics debt.
// The cap also limits how many physics steps one slow frame can owe.
void Time::begin_frame(double real_seconds) {
  // A clock that reads lower than before would give a negative length; it counts as zero, so
  // unscaled time does not run backwards.
  if (real_seconds < 0) real_seconds = 0;
  ++frame_count_;
  unscaled_delta_ = static_cast<float>(real_seconds);
  unscaled_time_ += real_seconds;
  delta_ = std::min(unscaled_delta_, maximum_delta_) * time_scale_;
  time_ += delta_;
  physics_debt_ += delta_;
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      resources_(config_.content_dir / "resources"),
      input_(&log_),
      random_(config_.random_seed ? config_.random_seed : device_seed()),
      scheduler_(*this),
      scenes_(*this, config_.content_dir) {
  // Thrown before g_current is touched, so the engine already running stays the current one.
  if (g_current) throw std::logic_error("an engine is already running");
  register_engine_types();
  TypeRegistry::global().verify();  // every module has registered by now; a forgotten base<>() stops here
  // From here engine() finds this object, so the services built below can reach it.
  g_current = this;
  tweens_ = std::make_unique<Tweens>(&log_);
  // Ignores the hook's argument because tweens need both the scaled and the unscaled delta.
  hooks.tween = [this](float) { tweens_->update(time_.delta(), time_.unscaled_delta()); };
  settings_ = std::make_unique<Settings>(config_.data_dir / "settings.json",
                                         Settings::read_defaults_file(config_.content_dir / "settings.json", &log_),
                                         &log_);
  app_ = std::make_unique<Application>(config_.data_dir, &log_);
  physics_ = std::make_unique<Physics>(*this);
  physics_2d_ = std::make_unique<Physics2D>(*this);
  animation_ = std::make_unique<AnimationSystem>(*this);
  audio_ = std::make_unique<AudioSystem>(*this);
  hooks.audio = [this](float real_delta) { audio_->advance(real_delta); };
  audio_->board().set_file(config_.content_dir / "sound.json");
  scenes_.on_loaded.push_back([this](Scene& scene, LoadMode mode) { audio_->board().on_scene_loaded(scene, mode); });
  hooks.simulate = [this](float step) {
    physics_->step(step);
    physics_2d_->step();
  };
  hooks.animate = [this](float delta) { animation_->advance(delta, time_.unscaled_delta()); };
  // Both files are optional; without them the engine starts with no buttons loaded and no build
  // list read.
  if (std::filesystem::exists(config_.content_dir / "input.json")) input_.load_buttons_file(config_.content_dir / "input.json");
  if (std::filesystem::exists(config_.content_dir / "build.json")) scenes_.read_build_list();
}

Engine::~Engine() {
  // Scenes go first, while every service their on_destroy may use still stands.
  scenes_.close_all();
  // What on_destroy callbacks scheduled while the scenes closed is dropped here, and the settings
  // they changed are still caught by the save below. g_current is cleared last, so engine() works
  // throughout those callbacks.
  scheduler_.clear();
  settings_->save();
  g_current = nullptr;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

void Engine::report(const std::exception& e, const Component& where, std::string_view callback) {
  log_.error(std::string(callback) + " of " + where.type().name + " failed: " + e.what(), where.game_object().path());
}

// --- The frame ---------------------------------------------------------------------------------------------------

void Engine::Pass::merge_pending() {
  // Sorts only the newcomers and merges them into the sorted list, which is cheaper than sorting
  // everything again. Entries of order 0 and 5 with a pending 3 become 0, 3, 5.
  if (pending.empty()) return;
  std::sort(pending.begin(), pending.end());
  size_t mid = entries.size();
  entries.insert(entries.end(), pending.begin(), pending.end());
  std::inplace_merge(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(mid), entries.end());
  pending.clear();
}

// Calls `call` on each live, enabled component in order. A disabled one keeps its entry and is
// passed over, so enabling it again needs no new entry. Entries of destroyed components are only
// counted in the loop and erased after it, so no index shifts under the walk.
template <class F>
void Engine::Pass::run(F&& call) {
  merge_pending();
  size_t gone = 0;
  const size_t n = entries.size();  // components started during the pass join the next one
  for (size_t i = 0; i < n; ++i) {
    Object* o = object_table::find(entries[i].component);
    if (!o) {
      ++gone;
      continue;
    }
    auto* c = static_cast<Component*>(o);
    if (c->is_active_and_enabled()) call(*c);
  }
  if (gone) std::erase_if(entries, [](const Entry& e) { return !object_table::find(e.component); });
}

void Engine::step(double real_seconds) {
  time_.begin_frame(real_seconds);
  input_.begin_frame();
  if (hooks.audio) hooks.audio(time_.unscaled_delta());
  // Starting before physics lets a newly enabled component take part in this frame's physics steps
  // as well as its update.
  run_starts();
  physics_steps();
  // Without this second round, a component enabled during the physics steps would miss this
  // frame's update.
  run_starts();
  update_pass_.run([this](Component& c) {
    // Each component has its own try block, so one that throws is logged and the rest of the pass
    // still runs.
    try {
      c.update();
    } catch (const std::exception& e) {
      report(e, c, "update");
    }
  });
  scheduler_.after_update();
  if (hooks.animate) hooks.animate(time_.delta());
  late_pass_.run([this](Component& c) {
    try {
      c.late_update();
    } catch (const std::exception& e) {
      report(e, c, "late_update");
    }
  });
  if (hooks.tween) hooks.tween(time_.delta());
  if (hooks.render) hooks.render();
  scheduler_.end_of_frame();
  process_destroys();
  scenes_.apply_pending();
  if (settings_->dirty()) settings_->save();
  if (hooks.sound_out) hooks.sound_out();
}

void Engine::physics_steps() {
  // Pays off the physics debt in whole steps and carries the rest over. With a step of 0.02 and a
  // debt of 0.05, two steps run and 0.01 waits for the next frame; a short frame may run none.
  const double step = time_.fixed_delta_;
  // A hair of tolerance, so a frame of exactly one step is not lost to rounding.
  while (time_.physics_debt_ + 1e-9 >= step) {
    time_.physics_debt_ -= step;
    time_.fixed_time_ += step;
    // Stays set through fixed_update, the simulation and the routines that wait for the step.
    time_.in_physics_step_ = true;
    fixed_pass_.run([this](Component& c) {
      try {
        c.fixed_update();
      } catch (const std::exception& e) {
        report(e, c, "fixed_update");
      }
    });
    if (hooks.simulate) hooks.simulate(time_.fixed_delta_);
    scheduler_.after_physics_step();
    time_.in_physics_step_ = false;
  }
}

void Engine::run_starts() {
  // A start() may enable further components, which queue themselves again; looping until the queue
  // is empty starts them in this same round.
  while (!start_queue_.empty()) {
    // The queue is moved out first, so callbacks can add to start_queue_ while this batch is
    // walked.
    auto queue = std::move(start_queue_);
    start_queue_.clear();
    for (Handle h : queue) {
      auto* c = static_cast<Component*>(object_table::find(h));
      if (!c) continue;
      // Cleared before the checks below, or a component skipped for being disabled could never be
      // queued again.
      c->start_queued_ = false;
      if (c->started_ || !c->is_active_and_enabled()) continue;  // queued again when next enabled
      // Set before the call, so start() runs once even if it throws. A component whose start()
      // threw still joins its passes.
      c->started_ = true;
      try {
        c->start();
      } catch (const std::exception& e) {
        report(e, *c, "start");
      }
      Pass::Entry entry{c->type_->order, c->sequence_, h};
      // The type's callback mask picks the passes, so a component takes no place in one it has no
      // use for. Entries wait in `pending` until that pass next runs.
      if (c->type_->callbacks & kFixedUpdate) fixed_pass_.pending.push_back(entry);
      if (c->type_->callbacks & kUpdate) update_pass_.pending.push_back(entry);
      if (c->type_->callbacks & kLateUpdate) late_pass_.pending.push_back(entry);
    }
  }
}

// --- Activation --------------------------------------------------------------------------------------------------

void Engine::queue_start(Component& c) {
  // The two flags allow one queue entry at a time and none after start() has run, however often
  // the component is switched on and off.
  if (c.started_ || c.start_queued_) return;
  c.start_queued_ = true;
  start_queue_.push_back(c.handle());
}

void Engine::on_component_enabled(Component& c) {
  // enable_called_ pairs the callbacks: on_enable does not run again until on_disable has. It is
  // set before the call, so an on_enable that disables its own component still gets the matching
  // on_disable.
  if (c.enable_called_) return;
  c.enable_called_ = true;
  try {
    c.on_enable();
  } catch (const std::exception& e) {
    report(e, c, "on_enable");
  }
  if (object_table::find(c.handle()) == &c) queue_start(c);
}

void Engine::on_component_disabled(Component& c) {
  // A component whose on_enable never ran gets no on_disable, so the deactivation and destruction
  // code can call this without checking first.
  if (!c.enable_called_) return;
  c.enable_called_ = false;
  try {
    c.on_disable();
  } catch (const std::exception& e) {
    report(e, c, "on_disable");
  }
}

namespace {
// Lists for one activation or deactivation. Callbacks may (de)activate other trees, so each nesting level has its
// own pair; they are kept, so pooled objects going on and off allocate nothing once the lists have grown.
struct ActivationLists {
  std::vector<Handle> comps;
  // Plain pointers are enough here, as they are used only before the first callback runs.
  std::vector<GameObject*> objects;
  struct Keyed {
    int order;
    uint32_t index;  // position in tree order, so sorting by (order, index) keeps tree order within a type
    Handle handle;
  };
  std::vector<Keyed> keyed;
};
// Borrows the lists of the current nesting level and gives the level back when it goes out of
// scope. If an on_enable activates another tree while level 0 is being walked, the inner call
// takes level 1 and leaves the outer lists alone. The levels are static, so instances must end in
// reverse order, as locals do, and stay on one thread.
class ScratchLists {
 public:
  ScratchLists() {
    if (depth_ == levels_.size()) levels_.emplace_back();
    lists_ = &levels_[depth_++];
    lists_->comps.clear();
    lists_->objects.clear();
    lists_->keyed.clear();
  }
  ~ScratchLists() { --depth_; }
  ScratchLists(const ScratchLists&) = delete;
  ScratchLists& operator=(const ScratchLists&) = delete;
  ActivationLists* operator->() { return lists_; }

 private:
  static inline std::deque<ActivationLists> levels_;  // a deque: deeper levels never move the shallower ones
  static inline size_t depth_ = 0;
  ActivationLists* lists_;
};

// Gathers a tree, parents before children, without changing any flag. A child switched off itself
// is left out along with everything below it.
void mark_active(GameObject& o, std::vector<Handle>& comps, std::vector<GameObject*>& objects) {
  objects.push_back(&o);
  for (const auto& c : o.components()) comps.push_back(c->handle());
  for (size_t i = 0; i < o.child_count(); ++i)
    if (o.child(i)->active_self()) mark_active(*o.child(i), comps, objects);
}
}  // namespace

void Engine::mark_inactive(GameObject& o, std::vector<Handle>& comps) {
  // Everything below an inactive object is inactive already, so the walk stops here and its
  // components get no second on_disable.
  if (!o.active_in_hierarchy_) return;
  o.active_in_hierarchy_ = false;
  for (const auto& c : o.components()) comps.push_back(c->handle());
  for (size_t i = 0; i < o.child_count(); ++i) mark_inactive(*o.child(i), comps);
}

// Takes roots that should now be active; one that is switched off, being destroyed or under an
// inactive parent is skipped. The tree is gathered, marked, sorted and only then woken.
void Engine::activate_trees(std::span<GameObject* const> roots) {
  ScratchLists lists;
  auto& comps = lists->comps;
  auto& objects = lists->objects;
  for (GameObject* r : roots)
    if (r->active_self_ && !r->destroying_ && (!r->parent_ || r->parent_->active_in_hierarchy_))
      mark_active(*r, comps, objects);
  // The whole tree is marked before any callback, so the first awake() already sees every gathered
  // object as active.
  for (GameObject* o : objects) o->active_in_hierarchy_ = true;
  // Wake in execution order; within a type, in tree order. (A plain sort on unique keys: stable_sort would take
  // a buffer from the heap each time.)
  auto& keyed = lists->keyed;
  // No callback has run yet, so each handle still finds its component. Orders 5, 0, 5 at positions
  // 0, 1, 2 sort to positions 1, 0, 2.
  for (size_t i = 0; i < comps.size(); ++i)
    keyed.push_back({static_cast<Component*>(object_table::find(comps[i]))->type_->order, static_cast<uint32_t>(i),
                     comps[i]});
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.order != b.order ? a.order < b.order : a.index < b.index;
  });
  for (size_t i = 0; i < keyed.size(); ++i) comps[i] = keyed[i].handle;
  for (Handle h : comps) {
    auto* c = static_cast<Component*>(object_table::find(h));
    // Each step re-checks: an earlier callback may have destroyed or deactivated this one.
    if (!c || c->destroying_ || !c->owner_->active_in_hierarchy_) continue;
    if (!c->awoken_) {
      // Set before the call, so an awake() that throws or that activates objects itself is not run
      // twice.
      c->awoken_ = true;
      try {
        c->awake();
      } catch (const std::exception& e) {
        report(e, *c, "awake");
      }
      // awake() may have destroyed its own component; the handle tells without touching `c`.
      if (object_table::find(h) != c) continue;
    }
    if (c->is_active_and_enabled()) on_component_enabled(*c);
  }
}

// The flags of the whole tree change before the first on_disable, so each callback sees the tree
// as inactive. Routines are stopped here, but delayed calls are left to run on.
void Engine::deactivate_tree(GameObject& root) {
  ScratchLists lists;
  auto& comps = lists->comps;
  // Only the part of the tree that was active goes inactive.
  mark_inactive(root, comps);
  for (Handle h : comps) {
    auto* c = static_cast<Component*>(object_table::find(h));
    if (!c) continue;
    scheduler_.stop_all(*c);
    on_component_disabled(*c);
  }
}

// --- Destruction -------------------------------------------------------------------------------------------------

void Engine::destroy(GameObject* object, float delay) {
  // Only a handle is queued, so it does no harm if the target is gone by the time the queue is
  // processed. Delays count in scaled time and stand still while the time scale is 0.
  if (!object) return;
  if (delay > 0)
    timed_destroys_.push_back({object->handle(), time_.time() + delay});
  else
    destroy_queue_.push_back(object->handle());
}

void Engine::destroy(Component* component, float delay) {
  if (!component) return;
  if (delay > 0)
    timed_destroys_.push_back({component->handle(), time_.time() + delay});
  else
    destroy_queue_.push_back(component->handle());
}

void Engine::finish_component(Component& c) {
  // Kept in a local because the component may be gone after on_disable, and then its own handle
  // could not be read.
  Handle h = c.handle();
  // Set first, so is_active_and_enabled() is false and set_enabled() makes no callbacks from here
  // on.
  c.destroying_ = true;
  scheduler_.stop_all(c);
  scheduler_.cancel_invokes(c);
  on_component_disabled(c);
  if (object_table::find(h) != &c) return;
  if (c.awoken_) {
    try {
      c.on_destroy();
    } catch (const std::exception& e) {
      report(e, c, "on_destroy");
    }
  }
}

// Runs the ending callbacks of a whole tree but frees nothing; the caller does that. Objects and
// components already being destroyed are left to the call that began it.
void Engine::destroy_tree(GameObject& root) {
  std::vector<GameObject*> objects;
  root.collect_subtree(objects);
  std::vector<Handle> comps;
  for (GameObject* o : objects) {
    if (o->destroying_) continue;
    o->destroying_ = true;
    o->active_in_hierarchy_ = false;
    for (const auto& c : o->components())
      if (!c->destroying_) comps.push_back(c->handle());
  }
  for (Handle h : comps)
    if (auto* c = static_cast<Component*>(object_table::find(h))) {
      c->destroying_ = true;
      scheduler_.stop_all(*c);
      scheduler_.cancel_invokes(*c);
      on_component_disabled(*c);
    }
  // A second loop, so that no on_destroy runs before the whole tree has been through on_disable.
  // Handles are looked up again because those callbacks may have freed components.
  for (Handle h : comps)
    if (auto* c = static_cast<Component*>(object_table::find(h)); c && c->awoken_) {
      try {
        c->on_destroy();
      } catch (const std::exception& e) {
        report(e, *c, "on_destroy");
      }
    }
}

void Engine::destroy_immediate(GameObject& object) {
  // Stops a callback inside the tree from starting the same destruction again.
  if (object.destroying_) return;
  Handle h = object.handle();
  destroy_tree(object);
  // A callback may have taken the object down with an ancestor already.
  if (object_table::find(h) != &object) return;
  if (object.parent_ || object.scene_) object.detach_from_owner();  // the returned owner frees the tree
}

void Engine::destroy_immediate(Component& component) {
  if (component.destroying_) return;
  Handle h = component.handle();
  finish_component(component);
  // If a callback already freed the component, its owner must not be read through it.
  if (object_table::find(h) != &component) return;
  auto& list = component.owner_->components_;
  // Erasing the owning pointer frees the component, so the reference is dead after this line.
  std::erase_if(list, [&](const auto& p) { return p.get() == &component; });
}

void Engine::process_destroys() {
  const double now = time_.time();
  // Moves the delayed destructions that have come due into the queue: at time 2.4, one set for 2.5
  // stays and one set for 2.4 goes.
  std::erase_if(timed_destroys_, [&](const TimedDestroy& t) {
    if (t.at > now) return false;
    destroy_queue_.push_back(t.target);
    return true;
  });
  // An on_destroy may ask for more destruction without a delay; the loop handles that in the same
  // frame. New delayed requests wait for a later one.
  while (!destroy_queue_.empty()) {
    auto queue = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (Handle h : queue) {
      Object* o = object_table::find(h);
      // A handle whose object is gone gives null, both casts then fail, and the entry is passed
      // over.
      if (auto* g = dynamic_cast<GameObject*>(o))
        destroy_immediate(*g);
      else if (auto* c = dynamic_cast<Component*>(o))
        destroy_immediate(*c);
    }
  }
}

// --- Creating and finding ----------------------------------------------------------------------------------------

GameObject& Engine::place(std::unique_ptr<GameObject> owned, GameObject* parent, const Vec3* position,
                          const Quat* rotation) {
  // Taken before ownership moves away, since `owned` is empty afterwards.
  GameObject& o = *owned;
  // A parent that is in no scene or is being destroyed is not used; the object then becomes a root
  // of the active scene.
  if (parent && parent->scene_ && !parent->destroying_) {
    parent->adopt(std::move(owned));
    o.set_scene_recursive(parent->scene_);
  } else {
    Scene& s = scenes_.active_or_new();
    s.roots_.push_back(std::move(owned));
    o.set_scene_recursive(&s);
  }
  // Placed after it has its parent but before activation, so awake() and on_enable() see the final
  // position and rotation.
  if (position) o.transform().set_position(*position);
  if (rotation) o.transform().set_rotation(*rotation);
  activate_tree(o);
  return o;
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
  return place(std::make_unique<GameObject>(std::move(name)), parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const Template& t, GameObject* parent) {
  SceneBuilder builder(resources_, t.file);
  auto root = builder.build_template(*t.object);
  if (!root) {
    log_.error(builder.error());
    return nullptr;
  }
  // An active copy has had awake() and on_enable() by the time this returns; start() waits for the
  // next run_starts().
  return &place(std::move(root), parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
  SceneBuilder builder(resources_, t.file);
  auto root = builder.build_template(*t.object);
  if (!root) {
    log_.error(builder.error());
    return nullptr;
  }
  return &place(std::move(root), parent, &position, &rotation);
}

std::vector<GameObject*> Engine::all_objects(bool include_inactive) const {
  std::vector<GameObject*> out;
  // Walks depth first, parents before children, in scene and root order. Without inactive objects,
  // an inactive one cuts off its whole subtree, as nothing below it can be active. The find
  // functions take their first match in this order.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!include_inactive && !o.active_in_hierarchy()) return;
    out.push_back(&o);
    for (size_t i = 0; i < o.child_count(); ++i) walk(*o.child(i));
  };
  for (Scene* s : scenes_.all_scenes())
    for (size_t i = 0; i < s->root_count(); ++i) walk(*s->root(i));
  return out;
}

GameObject* Engine::find(std::string_view name_or_path) const {
  // For "UI/Panel/Title" the head is "UI" and the rest "Panel/Title". Each root named "UI" is
  // tried in turn, and a path that fails is not searched for as a plain name.
  if (auto slash = name_or_path.find('/'); slash != std::string_view::npos) {
    std::string_view head = name_or_path.substr(0, slash), rest = name_or_path.substr(slash + 1);
    for (Scene* s : scenes_.all_scenes())
      for (size_t i = 0; i < s->root_count(); ++i)
        if (GameObject* r = s->root(i); r->name == head)
          if (GameObject* o = r->find_child(rest); o && o->active_in_hierarchy()) return o;
    return nullptr;
  }
  // A plain name matches at any depth, not just among roots. Each call lists every active object
  // first, so a caller that needs the result often should keep it.
  for (GameObject* o : all_objects(false))
    if (o->name == name_or_path) return o;
  return nullptr;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
  for (GameObject* o : all_objects(false))
    if (o->tag == tag) return o;
  return nullptr;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (GameObject* o : all_objects(false))
    if (o->tag == tag) out.push_back(o);
  return out;
}

}  // namespace cadence
