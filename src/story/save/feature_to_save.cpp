/*
 * Records which node last staged an object and turns that into one line of text, which
 * SaveFile::Save collects and a later load splits up to run the node again.
 */
#include "story/save/feature_to_save.h"

#include <fmt/format.h>

#include "story/save/save_manager.h"

namespace cadence::story {

void FeatureToSave::reflect(Reflect<FeatureToSave>& r) {
  r.name("FeatureToSave")
      .field("Node_to_Execute", &FeatureToSave::Node_to_Execute)
      .field("Sibling_Index", &FeatureToSave::Sibling_Index);
}

void FeatureToSave::SetFeature(Node* node) {
  // A null node leaves the earlier record as it was.
  if (!node) return;
  Type_of_Node_to_Execute = node;
  node_type_ = &node->type();
  Node_to_Execute = SaveManager::GetObjectPath(node->game_object());
  // An index left at -1 makes a load rely on the path alone.
  if (game_object().parent()) Sibling_Index = node->game_object().sibling_index();
}

std::string FeatureToSave::StringInfoToSave(std::string_view separator) const {
  // A load looks the type up by this name, so renaming a node type breaks existing saves.
  std::string type = node_type_ ? node_type_->qualified_name() : std::string();
  return fmt::format("{}{}{}{}{}", type, separator, Node_to_Execute, separator, Sibling_Index);
}

}  // namespace cadence::story
