/*
 * Works out world placement and keeps the scene tree in order. Only local placement is stored;
 * world values are computed through the parents on each call, so moving a parent needs no update
 * of its children. Each placed object is owned by one list, its parent's children or its scene's
 * roots, and moving it means passing that ownership from list to list. Changes to the tree are
 * finished before the engine is told of a change in activation, so component callbacks see the new
 * state.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/engine.h"

namespace cadence {

// --- Transform -------------------------------------------------------------------------------------------------

GameObject* Transform::parent() const { return owner_.parent(); }

// The parent's scale and rotation act on the local position: under an unrotated parent at x = 10
// with scale 2, a local x of 1 gives 12.
Vec3 Transform::position() const {
  GameObject* p = parent();
  return p ? p->transform().transform_point(local_position_) : local_position_;
}

void Transform::set_position(Vec3 world) {
  GameObject* p = parent();
  local_position_ = p ? p->transform().inverse_transform_point(world) : world;
}

Quat Transform::rotation() const {
  GameObject* p = parent();
  // The parent's rotation stands on the left, so the local turn is applied first; set_rotation
  // undoes it from the same side.
  return p ? p->transform().rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(Quat world) {
  GameObject* p = parent();
  local_rotation_ = p ? p->transform().rotation().inverse() * world : world;
}

Vec3 Transform::lossy_scale() const {
  GameObject* p = parent();
  return p ? scaled(p->transform().lossy_scale(), local_scale_) : local_scale_;
}

void Transform::translate(Vec3 offset, Space space) {
  // The offset is turned but not scaled, so its length is in world units even under a scaled
  // parent.
  if (space == Space::Self) offset = rotation() * offset;
  set_position(position() + offset);
}

Vec3 Transform::transform_point(Vec3 local) const { return position() + rotation() * scaled(lossy_scale(), local); }

Vec3 Transform::inverse_transform_point(Vec3 world) const {
  Vec3 s = lossy_scale();
  // Undoes transform_point in reverse order: position, then rotation, then scale.
  Vec3 v = rotation().inverse() * (world - position());
  // An axis with zero scale has lost its coordinate, so 0 is given instead of a division by zero.
  auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// --- GameObject ------------------------------------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Children first, so a child never outlives the parent it points at.
  children_.clear();
  // Cleared here while the name, transform and other members still exist.
  components_.clear();
}

void GameObject::set_active(bool active) {
  if (active_self_ == active || destroying_) return;
  active_self_ = active;
  if (!scene_) return;  // still being built: nothing is awake yet
  // An object is active in the tree only if its own flag and its parent's state both are. Under an
  // inactive parent the flag changes but this stays false, so nothing is woken.
  bool now = active && (!parent_ || parent_->active_in_hierarchy_);
  if (now == active_in_hierarchy_) return;
  if (now)
    engine().activate_tree(*this);
  else
    engine().deactivate_tree(*this);
}

GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const GameObject* next = nullptr;
    // The first child with the name is taken at each level, with no return to a later namesake if
    // the rest of the path fails.
    for (const auto& c : at->children_)
      if (c->name == head) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // An empty path never leaves this object and gives null.
  return const_cast<GameObject*>(at == this ? nullptr : at);
}

std::string GameObject::path() const {
  // The root's name is included, unlike in find_child: "Canvas/Score" is found from the root
  // "Canvas" as "Score".
  return parent_ ? parent_->path() + "/" + name : name;
}

namespace {
template <class V>
auto find_owned(V& list, const GameObject* o) {
  return std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; });
}
}  // namespace

// Needs a parent or a scene. The caller becomes the sole owner, so dropping the result destroys
// this object. `scene_` is left as it was.
std::unique_ptr<GameObject> GameObject::detach_from_owner() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = find_owned(list, this);
  // Moved out before the erase, which would otherwise delete the object.
  std::unique_ptr<GameObject> self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  return self;
}

GameObject& GameObject::adopt(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

void GameObject::set_scene_recursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->set_scene_recursive(s);
}

void GameObject::collect_subtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (auto& c : children_) c->collect_subtree(out);
}

bool GameObject::set_parent(GameObject* new_parent, bool keep_world_placement) {
  // Asking for the present parent counts as success with nothing to do.
  if (new_parent == parent_ || destroying_ || !scene_) return new_parent == parent_;
  for (GameObject* p = new_parent; p; p = p->parent_)
    if (p == this) return false;  // would hang the tree off itself
  if (new_parent && (!new_parent->scene_ || new_parent->destroying_)) return false;

  // World placement is read through the old parent, so it must be taken before detaching.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  Vec3 scale = transform_.lossy_scale();
  bool was_active = active_in_hierarchy_;

  std::unique_ptr<GameObject> self = detach_from_owner();
  Scene* target_scene = new_parent ? new_parent->scene_ : scene_;
  if (new_parent) {
    new_parent->adopt(std::move(self));
  } else {
    target_scene->roots_.push_back(std::move(self));
  }
  set_scene_recursive(target_scene);

  if (keep_world_placement) {
    transform_.set_position(pos);
    transform_.set_rotation(rot);
    Vec3 ps = new_parent ? new_parent->transform_.lossy_scale() : Vec3::one();
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    // A world scale of 6 under a parent of scale 2 becomes a local 3.
    transform_.set_local_scale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }

  bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  if (now != was_active) {
    if (now)
      engine().activate_tree(*this);
    else
      engine().deactivate_tree(*this);
  }
  return true;
}

int GameObject::sibling_index() const {
  if (!parent_ && !scene_) return 0;
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  return static_cast<int>(find_owned(list, this) - list.begin());
}

void GameObject::set_sibling_index(int index) {
  if (!parent_ && !scene_) return;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = find_owned(list, this);
  std::unique_ptr<GameObject> self = std::move(*it);
  list.erase(it);
  // Counted after removal, so the index is the final place: moving A to 1 in A, B, C gives B, A,
  // C. Negative values go first and large ones last.
  size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

Component& GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  Component& ref = *c;
  ref.owner_ = this;
  ref.type_ = &type;
  static uint64_t next_sequence = 0;
  // The counter is shared by all objects, so numbers rise in order of attachment from 1.
  ref.sequence_ = ++next_sequence;
  components_.push_back(std::move(c));
  if (active_in_hierarchy_) {  // built objects wake later, with their whole tree
    ref.awoken_ = true;
    // Taken before awake(), since `ref` can't be read afterwards if the component is gone.
    const Handle h = ref.handle();
    try {
      ref.awake();
    } catch (const std::exception& e) {
      engine().report(e, ref, "awake");
    }
    // awake() may have destroyed the component or its object at once (a second singleton removing itself).
    if (object_table::find(h) != &ref) return ref;
    // Checked after awake(), which may have turned the component or its object off.
    if (ref.is_active_and_enabled()) engine().on_component_enabled(ref);
  }
  return ref;
}

Component* GameObject::add_component(const TypeInfo& type) {
  if (!type.create) return nullptr;
  return &attach(type.create(), type);
}

}  // namespace cadence
