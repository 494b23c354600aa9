#include "story/save/save_manager.h"

#include "story/save/feature_to_save.h"

namespace cadence::story {

std::string SaveManager::GetObjectPath(const GameObject& object) { return object.path(); }

std::vector<FeatureToSave*> SaveManager::features_of(const GameObject& object) {
  std::vector<FeatureToSave*> out;
  for (FeatureToSave* f : object.get_components<FeatureToSave>())
    if (!f->removed()) out.push_back(f);
  return out;
}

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
  for (FeatureToSave* f : features_of(*object)) remove_feature(*f);
}

}  // namespace cadence::story
