// The story's save store: the list of saves kept in "saved_games.gd" in the player's data folder, and the staging
// records that staging nodes leave on the objects they set up.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "formats/save_file.h"
#include "story/conversation.h"

namespace cadence::story {

class FeatureToSave;

struct SaveManager {
  // The object's path: its name after the names of its ancestors, root first, joined by "/".
  static std::string GetObjectPath(const GameObject& object);

  // Records that `node_that_is_running` set up `object_containing_save_feature`: the object's record for that
  // node type is pointed at this node, or a new record is added. Called by staging nodes when they run.
  static void SetSaveFeature(Node* node_that_is_running, GameObject* object_containing_save_feature);
  // Drops the object's first record.
  static void RemoveSaveFeature(GameObject* object_containing_save_feature);
  // Drops every record of the object (an actor leaving the stage for good).
  static void DeleteSaveFeatures(GameObject* object_containing_save_feature);
  // The records still in force on the object, in the order they were added.
  static std::vector<FeatureToSave*> features_of(const GameObject& object);

 private:
  static void remove_feature(FeatureToSave& feature);
};

}  // namespace cadence::story
