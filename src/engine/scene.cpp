/*
 * Keeps the loaded scenes and replaces them at a safe point of the frame. load, load_async and
 * unload just queue requests; apply_pending carries them out, unloads before loads. A load has two
 * halves: build turns the file into object trees that belong to no scene yet, and activate puts
 * them into a new Scene and wakes them. open runs both halves at once. The survivors' scene is
 * held apart from `scenes_`, so a Single load leaves it alone.
 */
#include "engine/scene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/scene_builder.h"

namespace cadence {

Scene::~Scene() = default;

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

// For "UI/Panel" this looks for a root named "UI" and asks it for "Panel". Root names may repeat:
// if one root has no active match, the next root of that name is tried.
GameObject* Scene::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name != head) continue;
    GameObject* o = slash == std::string_view::npos ? r.get() : r->find_child(path.substr(slash + 1));
    if (o && o->active_in_hierarchy()) return o;
  }
  return nullptr;
}

std::vector<GameObject*> Scene::objects(bool include_inactive) const {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Skipping an inactive object skips its whole subtree, as its children are never pushed.
    if (!include_inactive && !o->active_in_hierarchy()) continue;
    out.push_back(o);
    // Children are pushed last to first so that the first one is popped, and listed, next. The
    // countdown form also copes with a count of 0, where an unsigned `i >= 0` loop would never
    // end.
    for (size_t i = o->child_count(); i-- > 0;) stack.push_back(o->child(i));
  }
  return out;
}

SceneManager::SceneManager(Engine& engine, std::filesystem::path content_dir)
    : engine_(engine), content_dir_(std::move(content_dir)) {}

SceneManager::~SceneManager() { close_all(); }

// The old list is dropped first, so a failed read leaves it empty, not stale or half filled. A
// non-empty `why` marks the failure.
bool SceneManager::read_build_list(std::string* error) {
  build_list_.clear();
  std::filesystem::path file = content_dir_ / "build.json";
  std::ifstream in(file);
  std::string why;
  if (!in) {
    why = file.string() + ": cannot be read";
  } else {
    std::ostringstream s;
    s << in.rdbuf();
    nlohmann::json j;
    if (SceneBuilder::parse(s.str(), file.string(), j, why)) {
      if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        why = file.string() + ": the build list holds \"scenes\", a list of scene files";
      } else {
        for (const auto& e : j["scenes"]) {
          if (!e.is_string()) {
            why = file.string() + ": scenes: every entry is a scene file path";
            build_list_.clear();
            break;
          }
          build_list_.push_back(e.get<std::string>());
        }
      }
    }
  }
  if (!why.empty()) {
    engine_.log().error(why);
    if (error) *error = why;
    return false;
  }
  return true;
}

std::string SceneManager::build_name(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= build_list_.size()) return {};
  // "scenes/Menu.json" gives "Menu".
  return std::filesystem::path(build_list_[index]).stem().string();
}

// If two files share a stem, the lower index wins.
int SceneManager::build_index_of(std::string_view name) const {
  for (size_t i = 0; i < build_list_.size(); ++i)
    if (build_name(static_cast<int>(i)) == name) return static_cast<int>(i);
  return -1;
}

std::optional<SceneManager::Request> SceneManager::make_request(int build_index, std::string_view name,
                                                               LoadMode mode) {
  // The name counts only when no index is given; the two load overloads pass either an index or -1
  // with a name.
  if (build_index < 0 && !name.empty()) build_index = build_index_of(name);
  if (build_index < 0 || static_cast<size_t>(build_index) >= build_list_.size()) {
    engine_.log().error(name.empty() ? "no scene with build index " + std::to_string(build_index)
                                     : "no scene named '" + std::string(name) + "' in the build list");
    return std::nullopt;
  }
  Request r;
  r.file = (content_dir_ / build_list_[build_index]).string();
  r.name = build_name(build_index);
  r.build_index = build_index;
  r.mode = mode;
  return r;
}

// True means that the request was queued. A file that turns out to be unreadable or malformed is
// logged later, by apply_pending.
bool SceneManager::load(int build_index, LoadMode mode) {
  auto r = make_request(build_index, {}, mode);
  if (r) pending_.push_back(std::move(*r));
  return r.has_value();
}

bool SceneManager::load(std::string_view name, LoadMode mode) {
  auto r = make_request(-1, name, mode);
  if (r) pending_.push_back(std::move(*r));
  return r.has_value();
}

// Never returns null: an unknown scene gives an operation that is already done and carries its
// error, so callers can poll it either way.
std::shared_ptr<AsyncLoad> SceneManager::load_async(int build_index, LoadMode mode) {
  auto op = std::make_shared<AsyncLoad>();
  auto r = make_request(build_index, {}, mode);
  if (!r) {
    op->error_ = "no scene with build index " + std::to_string(build_index);
    op->done_ = true;
    return op;
  }
  // The request and the caller share the operation, so the load goes on even if the caller drops
  // its pointer.
  r->async = op;
  pending_.push_back(std::move(*r));
  return op;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(std::string_view name, LoadMode mode) {
  // Resolved here so that the operation's error can give the name; the overload below knows just
  // an index.
  int index = build_index_of(name);
  if (index < 0) {
    auto op = std::make_shared<AsyncLoad>();
    engine_.log().error("no scene named '" + std::string(name) + "' in the build list");
    op->error_ = "no scene named '" + std::string(name) + "'";
    op->done_ = true;
    return op;
  }
  return load_async(index, mode);
}

// Builds before activating, so a bad file leaves the loaded scenes as they were. The build index
// stays -1 for a file outside the build list; paths are compared as written, without resolving
// them on disk.
Scene* SceneManager::open(const std::filesystem::path& file, LoadMode mode, std::string* error) {
  Request r;
  r.file = file.string();
  r.name = file.stem().string();
  r.mode = mode;
  for (size_t i = 0; i < build_list_.size(); ++i)
    if (std::filesystem::path(content_dir_ / build_list_[i]) == file) r.build_index = static_cast<int>(i);
  std::string why;
  if (!build(r, &why)) {
    engine_.log().error(why);
    if (error) *error = why;
    return nullptr;
  }
  return &activate(r);
}

// Fills `r.built` without changing the manager's scene list, so a failure here has nothing to undo
// there.
bool SceneManager::build(Request& r, std::string* error) {
  std::ifstream in(r.file, std::ios::binary);
  if (!in) {
    if (error) *error = r.file + ": cannot be read";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  nlohmann::json doc;
  std::string why;
  // Messages name the file as the build list does, relative to the content folder.
  std::string shown = std::filesystem::path(r.file).lexically_relative(content_dir_).string();
  // The relative path is empty if none can be formed and starts with ".." outside the content
  // folder; the full path is clearer in both cases.
  if (shown.empty() || shown.starts_with("..")) shown = r.file;
  if (!SceneBuilder::parse(s.str(), shown, doc, why)) {
    if (error) *error = why;
    return false;
  }
  SceneBuilder builder(engine_.resources(), shown);
  if (!builder.build_scene(doc, r.built)) {
    if (error) *error = builder.error();
    return false;
  }
  // Lets a held background load return to apply_pending without being read and built again.
  r.built_ok = true;
  return true;
}

Scene& SceneManager::activate(Request& r) {
  // The new trees are still owned by the request, so clearing out the old scenes cannot touch
  // them.
  if (r.mode == LoadMode::Single) {
    while (!scenes_.empty()) destroy_scene(*scenes_.back());
  }
  scenes_.push_back(std::make_unique<Scene>(r.name, r.file, r.build_index));
  Scene& scene = *scenes_.back();
  for (auto& root : r.built) {
    root->set_scene_recursive(&scene);
    scene.roots_.push_back(std::move(root));
  }
  r.built.clear();
  // An additive load becomes the active scene only if there is none.
  if (r.mode == LoadMode::Single || !active_) active_ = &scene;
  // Runs after every root has its scene and the active scene is set, so code that wakes here can
  // already look up its neighbours.
  engine_.activate_trees(scene.roots());
  if (r.async) {
    r.async->progress_ = 1.f;
    r.async->done_ = true;
    r.async->scene_ = &scene;
  }
  // Looping over a copy lets a listener add or remove listeners.
  auto listeners = on_loaded;
  for (auto& l : listeners) l(scene, r.mode);
  return scene;
}

// The count is checked here and again in apply_pending. With two scenes loaded, unloading both is
// accepted twice, but the second is kept when its turn comes.
bool SceneManager::unload(Scene& scene) {
  if (&scene == survivors_.get()) return false;
  if (scenes_.size() <= 1) {
    engine_.log().warning("the last loaded scene '" + scene.name() + "' cannot be unloaded");
    return false;
  }
  unloads_.push_back(&scene);
  return true;
}

void SceneManager::destroy_scene(Scene& scene) {
  // One root at a time: callbacks may add objects to the scene while it goes.
  while (!scene.roots_.empty()) engine_.destroy_immediate(*scene.roots_.back());
  // The survivors' scene is not in `scenes_`, so it is released through its own pointer.
  if (&scene == survivors_.get()) {
    survivors_.reset();
    return;
  }
  // This frees the scene; `scene` must not be used after it.
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
  // When the active scene has gone, the earliest loaded one that remains takes over.
  if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

void SceneManager::apply_pending() {
  // Taken out of the member first, so an unload requested by a callback during this pass waits for
  // the next one.
  auto unloads = std::move(unloads_);
  unloads_.clear();
  for (auto& ref : unloads)
    if (Scene* s = ref.get(); s && scenes_.size() > 1) destroy_scene(*s);

  // Taken after the unloads, so loads requested while scenes were being destroyed still run in
  // this pass. Those requested during an activation wait for the next.
  auto requests = std::move(pending_);
  pending_.clear();
  std::vector<Request> held;
  for (auto& r : requests) {
    if (!r.built_ok) {
      std::string why;
      if (!build(r, &why)) {
        engine_.log().error(why);
        if (r.async) {
          r.async->error_ = why;
          // Marked done despite the failure, or code polling is_done would wait forever.
          r.async->done_ = true;
        }
        continue;
      }
    }
    if (r.async) {
      // Loading shows as a bar that fills over frames, not in one jump, so a loading screen has something to show.
      const int pace = std::max(1, engine_.settings().get_int("SceneLoadFrames"));
      ++r.frames_loading;
      // With a setting of 3, successive passes show 0.3, 0.6 and 0.9; the cap holds it at 0.9
      // while activation is withheld.
      r.async->progress_ = std::min(0.9f, 0.9f * static_cast<float>(r.frames_loading) / static_cast<float>(pace));
      // On the third of those passes the test lets an allowed load through, and activate sets the
      // progress to 1. A held load does not block the requests after it, which may become active
      // first.
      if (r.frames_loading < pace || !r.async->allow_activation) {
        held.push_back(std::move(r));
        continue;
      }
    }
    activate(r);
  }
  // Held loads wait for activation; loads requested meanwhile queue behind them.
  for (auto& r : pending_) held.push_back(std::move(r));
  pending_ = std::move(held);
}

// Accepts only scenes in `scenes_`, so the survivors' scene can't be made active.
bool SceneManager::set_active_scene(Scene& scene) {
  for (auto& s : scenes_)
    if (s.get() == &scene) {
      active_ = &scene;
      return true;
    }
  return false;
}

Scene& SceneManager::active_or_new() {
  if (Scene* s = active_.get()) return *s;
  scenes_.push_back(std::make_unique<Scene>("Untitled", "", -1));
  active_ = scenes_.back().get();
  return *scenes_.back();
}

// The earliest loaded scene wins if names repeat; the survivors' scene is not searched.
Scene* SceneManager::find(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene& SceneManager::survivors() {
  if (!survivors_) survivors_ = std::make_unique<Scene>("DontDestroyOnLoad", "", -1);
  return *survivors_;
}

void SceneManager::dont_destroy_on_load(GameObject& object) {
  GameObject* root = &object;
  while (root->parent()) root = root->parent();
  // Nothing to do for an object without a scene, one that already survives, or one being
  // destroyed.
  if (!root->scene() || root->scene() == survivors_.get() || root->destroying()) return;
  Scene& keep = survivors();
  // Ownership passes through `owned`, so the tree has exactly one owner throughout the move.
  auto owned = root->detach_from_owner();
  owned->set_scene_recursive(&keep);
  keep.roots_.push_back(std::move(owned));
}

std::vector<Scene*> SceneManager::all_scenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  if (survivors_) out.push_back(survivors_.get());
  return out;
}

void SceneManager::close_all() {
  // Dropping the queue also frees trees that were built but never activated.
  pending_.clear();
  unloads_.clear();
  while (!scenes_.empty()) destroy_scene(*scenes_.back());
  // Tested after the loop, so a survivors' scene created while the others were going is destroyed
  // as well.
  if (survivors_) destroy_scene(*survivors_);
}

}  // namespace cadence
