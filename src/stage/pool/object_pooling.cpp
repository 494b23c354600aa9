/*
 * Keeps returned objects on a stack for each name and reuses them before instantiating templates.
 * A request pops the stack or falls back to loadPrefab, which tags the new instance with its name;
 * a return reads that tag to find the stack and holder again. The static functions all reach the
 * instance methods through I(), so callers need no pool of their own.
 */
#include "stage/pool/object_pooling.h"

#include <algorithm>

namespace cadence::stage {

Ref<ObjectPooling> ObjectPooling::_i;

void ObjectPooling::reflect(Reflect<ObjectPooling>& r) {
  r.name("ObjectPooling").field("ResourcesFolderName", &ObjectPooling::ResourcesFolderName);
}

// The first pool to wake stays registered; a later one does not displace it.
void ObjectPooling::awake() {
  if (!_i) _i = this;
}

ObjectPooling& ObjectPooling::I() {
  // The reference reads empty once that pool is gone, and the search below then finds or makes
  // another.
  if (ObjectPooling* pool = _i.get()) return *pool;
  ObjectPooling* pool = engine().find_object_of_type<ObjectPooling>();
  if (!pool) pool = &engine().create_object("ObjectPooling").add_component<ObjectPooling>();
  _i = pool;
  return *pool;
}

// The instance leaves its stack while in use. Dead references are dropped on the way: with A, B
// and a destroyed C on the stack, C is discarded, B is returned and A stays.
GameObject* ObjectPooling::take(const std::string& name) {
  auto stack = _dicObjects.find(name);
  if (stack != _dicObjects.end()) {
    while (!stack->second.empty()) {
      Ref<GameObject> top = stack->second.back();
      stack->second.pop_back();
      if (GameObject* o = top.get()) return o;  // something else may have destroyed a pooled instance
    }
  }
  return loadPrefab(name);
}

GameObject* ObjectPooling::Create(const std::string& name) { return Create(name, Vec3{}, Quat{}); }

GameObject* ObjectPooling::Create(const std::string& name, Vec3 position, Quat rotation) {
  GameObject* o = I().take(name);
  if (!o) return nullptr;
  // A reused instance still sits under its name's holder, so it is detached before it is placed.
  // Activation comes last, so a reused object wakes up already in position.
  o->set_parent(nullptr);
  o->transform().set_position(position);
  o->transform().set_rotation(rotation);
  o->set_active(true);
  return o;
}

GameObject* ObjectPooling::Create(const std::string& name, Vec3 position, Quat rotation, Transform& parent) {
  GameObject* o = I().take(name);
  if (!o) return nullptr;
  o->set_parent(nullptr);
  o->transform().set_position(position);
  o->transform().set_rotation(rotation);
  // Attached only after the world placement is set, and the placement is kept, so position and
  // rotation are read in world space and not relative to the parent.
  o->set_parent(&parent.game_object(), true);
  o->set_active(true);
  return o;
}

GameObject* ObjectPooling::loadPrefab(const std::string& name) {
  auto cached = _dicPrefabs.find(name);
  Resource<Template> prefab;
  if (cached != _dicPrefabs.end()) {
    prefab = cached->second;
  } else {
    prefab = engine().resources().load<Template>(ResourcesFolderName + "/" + name);
    if (!prefab) {
      engine().log().warning("None PoolingObject - Checking To Folder And Object \nResources/" + ResourcesFolderName +
                             "/" + name);
      return nullptr;
    }
    // Only templates that loaded are cached; a missing one is looked for, and warned about, on
    // each request.
    _dicPrefabs[name] = prefab;
  }
  GameObject* o = engine().instantiate(*prefab);
  if (!o) return nullptr;
  _listObjects.push_back(o);
  if (!_dicObjects.count(name)) {
    // The bare lookup inserts an empty stack. Stack and holder are made together with the first
    // instance of a name, and give_back refuses a name that has no stack.
    _dicObjects[name];
    _listParent[name] = &engine().create_object(name, &game_object());
  }
  _type_Index = static_cast<int>(_listParent.size());
  PoolingType* type = o->get_component<PoolingType>();
  if (!type) type = &o->add_component<PoolingType>();
  // The name is written even if the template already carries a PoolingType, because give_back goes
  // by it alone.
  type->Name = name;
  return o;
}

bool ObjectPooling::checkNewCreate(const std::string& name) const {
  auto stack = _dicObjects.find(name);
  return stack == _dicObjects.end() || stack->second.empty();
}

bool ObjectPooling::give_back(GameObject& object) {
  const PoolingType* type = object.get_component<PoolingType>();
  if (!type) {
    engine().log().warning("Destroy Type : null");
    return false;
  }
  auto holder = _listParent.find(type->Name);
  // If the holder has been destroyed, the instance keeps its present parent and is still stacked.
  if (holder != _listParent.end() && holder->second) object.set_parent(holder->second.get(), true);
  auto stack = _dicObjects.find(type->Name);
  if (stack == _dicObjects.end()) return false;
  // An instance returned twice stays on its stack once, so two requests never get the same object.
  if (std::find(stack->second.begin(), stack->second.end(), Ref<GameObject>(&object)) == stack->second.end())
    stack->second.push_back(&object);
  object.set_active(false);
  return true;
}

bool ObjectPooling::Destroy(GameObject* returnObject) {
  if (!returnObject) {
    engine().log().warning("Destroy : null");
    return false;
  }
  return I().give_back(*returnObject);
}

// Instances already waiting pass through give_back again, where the duplicate check keeps them on
// their stack once. Destroyed ones read as null and are skipped.
void ObjectPooling::DestroyAll() {
  ObjectPooling& pool = I();
  auto all = pool._listObjects;  // returning never adds instances, but keep the walk independent of the list
  for (const auto& o : all)
    if (GameObject* g = o.get()) pool.give_back(*g);
}

void ObjectPooling::Destroy(const std::string& name) {
  ObjectPooling& pool = I();
  auto all = pool._listObjects;
  for (const auto& o : all) {
    GameObject* g = o.get();
    if (!g) continue;
    const PoolingType* type = g->get_component<PoolingType>();
    if (type && type->Name == name) pool.give_back(*g);
  }
}

}  // namespace cadence::stage
