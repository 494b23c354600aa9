// Game objects: a named node of the scene tree with a transform and an ordered list of components.
// An object owns its children and its components; a scene owns its root objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace cadence {

class GameObject;
class Scene;

enum class Space { Self, World };

// Placement of an object relative to its parent: local position, rotation and scale, and the world placement they give.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& game_object() const { return owner_; }
  GameObject* parent() const;

  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) { local_position_ = p; }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) { local_rotation_ = q; }
  Vec3 local_euler_angles() const { return local_rotation_.to_euler(); }
  void set_local_euler_angles(Vec3 degrees) { local_rotation_ = Quat::euler(degrees); }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) { local_scale_ = s; }

  // World placement, composed through the parents.
  Vec3 position() const;
  void set_position(Vec3 world);
  Quat rotation() const;
  void set_rotation(Quat world);
  Vec3 euler_angles() const { return rotation().to_euler(); }
  // World scale, ignoring the skew rotated parents can give.
  Vec3 lossy_scale() const;
  // Moves by `offset`, along this object's own axes (Self) or the world's (World).
  void translate(Vec3 offset, Space space = Space::Self);

  // A point in this object's space, in world space, and back.
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;

 private:
  GameObject& owner_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_ = Vec3::one();
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  bool compare_tag(std::string_view t) const { return tag == t; }

  // --- Activation
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Changing activation calls awake/on_enable or on_disable down the tree at once; deactivation stops routines.
  void set_active(bool active);
  // True from the moment the object is marked for destruction.
  bool destroying() const { return destroying_; }

  // --- Hierarchy
  GameObject* parent() const { return parent_; }
  // The scene this object is in (null while it is being built).
  Scene* scene() const { return scene_; }
  size_t child_count() const { return children_.size(); }
  GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // The descendant at a "/"-separated path of names below this object, or null.
  GameObject* find_child(std::string_view path) const;
  // Moves this object under `new_parent` (null: to the root of its scene), keeping its world placement unless told
  // otherwise. Refused (false) for a parent inside this object's own subtree or in no scene.
  bool set_parent(GameObject* new_parent, bool keep_world_placement = true);
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_first_sibling() { set_sibling_index(0); }
  void set_as_last_sibling() { set_sibling_index(1 << 30); }
  // Names from the root down, joined with "/".
  std::string path() const;

  // --- Components
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Adds a new component of type T (registering T if it is new); it wakes at once if the object is active. If its
  // awake() destroys it at once, the reference returned is not to be used (hold a Ref to find out).
  template <class T, class... Args>
  T& add_component(Args&&... args);
  // Adds a component of a registered type by its type information; null for a type that cannot be made.
  Component* add_component(const TypeInfo& type);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;

 private:
  friend class Transform;
  friend class Component;
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class SceneBuilder;

  Component& attach(std::unique_ptr<Component> c, const TypeInfo& type);
  // Adds a child during building, before the object is in any scene.
  GameObject& adopt(std::unique_ptr<GameObject> child);
  std::unique_ptr<GameObject> detach_from_owner();
  void collect_subtree(std::vector<GameObject*>& out);
  void set_scene_recursive(Scene* s);
  void refresh_active_in_hierarchy();

  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const;

  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  GameObject* parent_ = nullptr;  // structural: kept right by set_parent and destruction
  Scene* scene_ = nullptr;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // false until the object is placed in a scene
  bool destroying_ = false;
};

}  // namespace cadence

#include "engine/game_object_impl.h"
