// The object pool: short-lived objects made from templates in the resources folder "PoolingObjects", handed out
// by name and taken back inactive for the next request of that name. One per scene, made on first use.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace cadence::stage {

// Remembers which pool name the instance it sits on belongs to.
class PoolingType : public Component {
 public:
  std::string Name;
  static void reflect(Reflect<PoolingType>& r) { r.name("PoolingType").field("Name", &PoolingType::Name); }
};

// The scene's pool of pop-ups and effects by name: hands out returned instances before making new ones.
class ObjectPooling : public Component {
 public:
  static Ref<ObjectPooling> _i;

  std::string ResourcesFolderName = "PoolingObjects";
  std::map<std::string, Resource<Template>> _dicPrefabs;
  std::map<std::string, std::vector<Ref<GameObject>>> _dicObjects;  // returned instances, last returned on top
  std::map<std::string, Ref<GameObject>> _listParent;               // where returned instances of a name wait
  std::vector<Ref<GameObject>> _listObjects;                        // every instance made, in order
  int _type_Index = 0;

  static void reflect(Reflect<ObjectPooling>& r);

  // The scene's pool: the registered one, else one found in the scene, else a new "ObjectPooling" object.
  static ObjectPooling& I();

  // An instance of `name` at the world origin with no parent and no rotation, active; null if it cannot be made.
  static GameObject* Create(const std::string& name);
  static GameObject* Create(const std::string& name, Vec3 position, Quat rotation);
  // The same, then placed under `parent` keeping its world placement.
  static GameObject* Create(const std::string& name, Vec3 position, Quat rotation, Transform& parent);
  // Takes an instance back: inactive, under its name's holder, on top of its stack. False (with a warning) for
  // null or for an object the pool did not make.
  static bool Destroy(GameObject* returnObject);
  // Takes back every instance made, in creation order.
  static void DestroyAll();
  // Takes back every instance of one name.
  static void Destroy(const std::string& name);

  // Whether the next request of `name` makes a new instance.
  bool checkNewCreate(const std::string& name) const;
  // Makes a new, in-use instance of `name`; null, with a warning naming the resource, if there is no template.
  GameObject* loadPrefab(const std::string& name);

  void awake() override;

 private:
  GameObject* take(const std::string& name);
  bool give_back(GameObject& object);
};

}  // namespace cadence::stage
