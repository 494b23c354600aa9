/*
 * Keeps a list of saves in memory in step with one file, and marks scene objects with records of
 * the nodes that set them up. Adding a save reads the file, appends and writes; deleting one takes
 * it from the list in memory and writes the rest. Read and write errors end here as log lines and
 * return values, not as exceptions. The record functions go through features_of(), which hides
 * records already given up but not yet destroyed.
 */
#include "story/save/save_manager.h"

#include <algorithm>
#include <system_error>

#include "formats/format_error.h"
#include "story/save/feature_to_save.h"

namespace cadence::story {

std::vector<formats::SaveFile> SaveManager::saved_games;

std::filesystem::path SaveManager::full_save_file_path() { return engine().config().data_dir / save_file_name; }

bool SaveManager::AddNewSave(const formats::SaveFile& current) {
  // Reading first picks up the saves on disk, so the write that follows does not drop them. With
  // no file, the new record goes after whatever the list in memory holds.
  LoadFromFile();
  saved_games.push_back(current);
  if (Save()) return true;
  // What is in the list should be what is on disk: the record that could not be written is not kept.
  saved_games.pop_back();
  return false;
}

bool SaveManager::Save() {
  const std::filesystem::path path = full_save_file_path();
  engine().log().info("Saving file: " + path.string());
  try {
    formats::write_saves_file(path, saved_games);
    return true;
  } catch (const std::exception& e) {
    engine().log().error(std::string("Could not write the save file, the saves on disk are as they were: ") + e.what());
    return false;
  }
}

namespace {
// A free name next to the damaged file: "saved_games.gd.damaged", then ".damaged-2", ... so that an older
// damaged copy is never overwritten.
std::filesystem::path aside_name(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".damaged";
  std::error_code ec;
  // With .damaged and .damaged-2 both taken, this ends with .damaged-3. Each name is built from
  // the plain path again, so the suffixes do not pile up.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += ".damaged-" + std::to_string(n);
  }
  return aside;
}
}  // namespace

void SaveManager::LoadFromFile() {
  const std::filesystem::path path = full_save_file_path();
  Log& log = engine().log();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    log.info("Could not find save file: " + path.string());
    return;
  }
  log.info("Loading save file: " + path.string());
  try {
    saved_games = formats::read_saves_file(path);
    return;
  } catch (const std::exception& e) {
    // The player's saves may still be recoverable by hand: the file is renamed, never deleted.
    const std::filesystem::path aside = aside_name(path);
    std::filesystem::rename(path, aside, ec);
    if (ec)
      log.error(std::string("Exception loading save file, and it could not be kept aside (") + ec.message() +
                "): " + e.what());
    else
      log.error("Exception loading save file, kept it aside as " + aside.string() + ": " + e.what());
  }
  saved_games.clear();
  log.info("Starting with an empty list of saves");
}

bool SaveManager::DeleteSave(const formats::SaveFile& save) {
  auto it = std::find(saved_games.begin(), saved_games.end(), save);
  if (it == saved_games.end()) {
    engine().log().error("DeleteSave: the save file holds no such save (deleted elsewhere?); nothing was deleted");
    return false;
  }
  saved_games.erase(it);
  return Save();
}

void SaveManager::DeleteAllSaves() {
  const std::filesystem::path path = full_save_file_path();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  // remove() gives false without an error code when the file vanished after the check above; that
  // counts as deleted.
  if (!std::filesystem::remove(path, ec) && ec) {
    engine().log().error("Could not delete save file " + path.string() + ": " + ec.message());
    return;
  }
  saved_games.clear();
  engine().log().info("Save file deleted");
}

std::string SaveManager::GetObjectPath(const GameObject& object) { return object.path(); }

std::vector<FeatureToSave*> SaveManager::features_of(const GameObject& object) {
  std::vector<FeatureToSave*> out;
  for (FeatureToSave* f : object.get_components<FeatureToSave>())
    if (!f->removed()) out.push_back(f);
  return out;
}

// Node types are compared by the address of their type object, so this keeps one record per type:
// when two nodes of the same type set up an object, its record points at the later one.
void SaveManager::SetSaveFeature(Node* node, GameObject* object) {
  if (!node || !object) return;
  for (FeatureToSave* f : features_of(*object))
    if (f->node_type() == &node->type()) {
      f->SetFeature(node);
      return;
    }
  object->add_component<FeatureToSave>().SetFeature(node);
}

void SaveManager::remove_feature(FeatureToSave& f) {
  // Gone at the end of the frame; a save taken before then must not see it.
  f.removed_ = true;
  engine().destroy(&f);
}

void SaveManager::RemoveSaveFeature(GameObject* object) {
  if (!object) return;
  auto features = features_of(*object);
  if (!features.empty()) remove_feature(*features.front());
}

void SaveManager::DeleteSaveFeatures(GameObject* object) {
  if (!object) return;
  // features_of() returns a list of its own, so marking records as removed does not disturb the
  // loop.
  for (FeatureToSave* f : features_of(*object)) remove_feature(*f);
}

}  // namespace cadence::story
