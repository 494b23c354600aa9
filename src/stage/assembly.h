// Stage assembly: which level runs in the generic stage scene and which character runs through it, chosen when
// the scene loads from the selection state's stage number and the record's current character.
#pragma once

#include <vector>

#include "engine/engine.h"

namespace cadence::stage {

// Levels as templates: creates the chosen one when the scene wakes.
class StageSpwan : public Component {
 public:
  std::vector<Resource<Template>> stagePrefabs;
  static void reflect(Reflect<StageSpwan>& r);
  void awake() override;
};

// Levels placed in the scene, inactive: shows the chosen one.
class SongEnable : public Component {
 public:
  std::vector<Ref<GameObject>> stagePrefabs;
  static void reflect(Reflect<SongEnable>& r);
  void awake() override;
};

// Creates the current character's player at this object's position once the scene has woken.
class ReSpwan : public Component {
 public:
  std::vector<Resource<Template>> charPrefabs;
  Ref<GameObject> player;
  static void reflect(Reflect<ReSpwan>& r);
  void start() override;
};

}  // namespace cadence::stage
