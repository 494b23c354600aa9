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
  // Every save, oldest first, as last read from or written to the file.
  static std::vector<formats::SaveFile> saved_games;
  static constexpr const char* save_file_name = "saved_games.gd";
  // The save file in the player's data folder.
  static std::filesystem::path full_save_file_path();

  // Re-reads the file, appends `current` and writes the file. False (after an error line) if it was not written.
  static bool AddNewSave(const formats::SaveFile& current);
  // Writes the whole list, atomically: a failed write leaves the old file and says so with an error line.
  static bool Save();
  // Reads the file into the list. A missing file leaves the list as it is; a damaged one is kept aside under a
  // new name next to it, and the list starts empty.
  static void LoadFromFile();
  // Removes the first record equal to `save` and writes the file; false (with a line saying so) when the list
  // holds no such record.
  static bool DeleteSave(const formats::SaveFile& save);
  // Deletes the file and empties the list; with no file, nothing happens.
  static void DeleteAllSaves();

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
