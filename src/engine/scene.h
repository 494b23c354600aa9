// Scenes: the object trees loaded from scene files, the build list that numbers them, and scene loading
// (replacing, additive, in the background with held activation) applied at the end of the frame.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/object.h"

namespace cadence {

class Engine;

enum class LoadMode { Single, Additive };

class Scene : public Object {
 public:
  Scene(std::string name, std::string file, int build_index)
      : name_(std::move(name)), file_(std::move(file)), build_index_(build_index) {}
  ~Scene() override;

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  // Position in the build list, or -1 (the survive-load scene, scenes made at run time).
  int build_index() const { return build_index_; }
  size_t root_count() const { return roots_.size(); }
  GameObject* root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
  std::vector<GameObject*> roots() const;

  // Finding within this scene only (while a load holds two copies of one scene, each finds its own): the active
  // object at a "/"-separated path from one of this scene's roots (a plain name is a root's), and the first
  // component of type T in this scene's objects, depth first.
  GameObject* find(std::string_view path) const;
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const;
  // Every object of the scene, depth first, each before its children.
  std::vector<GameObject*> objects(bool include_inactive = false) const;

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Engine;

  std::string name_, file_;
  int build_index_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

template <class T>
T* Scene::find_object_of_type(bool include_inactive) const {
  for (GameObject* o : objects(include_inactive))
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Scene::find_objects_of_type(bool include_inactive) const {
  std::vector<T*> out;
  for (GameObject* o : objects(include_inactive))
    for (T* t : o->get_components<T>()) out.push_back(t);
  return out;
}

// The progress of a background load. The scene is built while the frames go on; its progress rises by an even
// step each frame up to 0.9 over the stored setting "SceneLoadFrames" frames (0 or absent: at once), and it
// becomes active only once `allow_activation` is true (progress stops at 0.9 until then).
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  // Empty, or why the load failed (the operation is then done with no scene).
  const std::string& error() const { return error_; }
  Scene* scene() const { return scene_.get(); }
  bool allow_activation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  std::string error_;
  Ref<Scene> scene_;
};

class SceneManager {
 public:
  SceneManager(Engine& engine, std::filesystem::path content_dir);
  ~SceneManager();

  // Reads the build list (content/build.json): scene files by build index; a scene's name is its file's stem.
  bool read_build_list(std::string* error = nullptr);
  size_t build_count() const { return build_list_.size(); }
  int build_index_of(std::string_view name) const;
  std::string build_name(int index) const;
  // The scene file at this build index, relative to the content folder; empty if there is none.
  std::string build_file(int index) const {
    return index >= 0 && static_cast<size_t>(index) < build_list_.size() ? build_list_[index] : std::string();
  }

  // Requests a load at the end of this frame. False (with a logged error) for an unknown scene.
  bool load(int build_index, LoadMode mode = LoadMode::Single);
  bool load(std::string_view name, LoadMode mode = LoadMode::Single);
  // Starts a background load; the returned operation reports progress and completion.
  std::shared_ptr<AsyncLoad> load_async(int build_index, LoadMode mode = LoadMode::Single);
  std::shared_ptr<AsyncLoad> load_async(std::string_view name, LoadMode mode = LoadMode::Single);
  // Loads a scene file now, outside the frame (start-up, tests, tools). Null, with the error, if the file is bad.
  Scene* open(const std::filesystem::path& file, LoadMode mode = LoadMode::Single, std::string* error = nullptr);
  // Unloads a scene at the end of this frame (the last loaded scene cannot be unloaded).
  bool unload(Scene& scene);

  Scene* active_scene() const { return active_.get(); }
  bool set_active_scene(Scene& scene);
  // The active scene, or a new empty one when none is loaded (objects made before any load go there).
  Scene& active_or_new();
  size_t scene_count() const { return scenes_.size(); }
  Scene* scene_at(size_t i) const { return i < scenes_.size() ? scenes_[i].get() : nullptr; }
  Scene* find(std::string_view name) const;
  // Moves a root object (or the root above it) into the scene that survives every load.
  void dont_destroy_on_load(GameObject& object);
  // The scene of objects that survive loads (made when first needed).
  Scene& survivors();
  // Every loaded scene, the survivors' last.
  std::vector<Scene*> all_scenes() const;

  // Called after a scene has been loaded and its objects woken.
  std::vector<std::function<void(Scene&, LoadMode)>> on_loaded;

  // Applies the loads and unloads requested this frame (the frame loop calls it last).
  void apply_pending();
  // Destroys every scene (engine shutdown).
  void close_all();

 private:
  struct Request {
    std::string file, name;
    int build_index = -1;
    LoadMode mode = LoadMode::Single;
    std::shared_ptr<AsyncLoad> async;
    std::vector<std::unique_ptr<GameObject>> built;  // background loads build before activation
    bool built_ok = false;
    int frames_loading = 0;  // frames a background load has been under way
  };
  std::optional<Request> make_request(int build_index, std::string_view name, LoadMode mode);
  bool build(Request& r, std::string* error);
  Scene& activate(Request& r);
  void destroy_scene(Scene& scene);

  Engine& engine_;
  std::filesystem::path content_dir_;
  std::vector<std::string> build_list_;  // files relative to content/
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> survivors_;
  Ref<Scene> active_;
  std::vector<Request> pending_;
  std::vector<Ref<Scene>> unloads_;
};

}  // namespace cadence
