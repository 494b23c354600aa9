// Template members of GameObject (component lookup and creation).
#pragma once

#include "engine/reflect.h"

namespace cadence {

// The registry entry for T is fetched first because attach takes it along with the new component,
// whose ownership moves in through the unique_ptr. The static_cast back to T relies on attach
// returning the very component it was handed.
template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  const TypeInfo& type = TypeRegistry::global().ensure<T>();
  return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...), type));
}

template <class T>
T* GameObject::get_component() const {
  // dynamic_cast also matches classes derived from T, so asking for a base type finds the first
  // component in list order that fits.
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collect_in_children(std::vector<T*>& out, bool include_inactive, bool first_only) const {
  // An inactive object ends the walk for its whole subtree, not just for itself.
  if (!include_inactive && !active_in_hierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get()); t) {
      out.push_back(t);
      if (first_only) return;
    }
  }
  for (const auto& child : children_) {
    child->collect_in_children(out, include_inactive, first_only);
    // All levels of the recursion share out, so a non-empty list means a deeper call found a
    // match. With first_only the caller must therefore pass an empty list.
    if (first_only && !out.empty()) return;
  }
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  // Depth first, this object before its children; called every frame by some behaviours, so it allocates nothing.
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t) return t;
  for (const auto& child : children_)
    if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  collect_in_children(out, include_inactive, false);
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  // The search starts at this object itself and, unlike the searches through children, ignores
  // whether objects are active.
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace cadence
