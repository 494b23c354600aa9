// The staging records of a story save: each object a node staged (a background, an actor, a music source)
// carries one FeatureToSave per node type, naming the last node of that type that touched it, so a load can run
// that node again to rebuild the object.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"
#include "story/conversation.h"

namespace cadence::story {

class FeatureToSave : public Component {
 public:
  static void reflect(Reflect<FeatureToSave>& r);

  // The node that last set up this object; its type decides which record it replaces.
  Ref<Node> Type_of_Node_to_Execute;
  // The object path of that node.
  std::string Node_to_Execute;
  // That node's place among its siblings; -1 while this feature's own object has no parent.
  int Sibling_Index = -1;

  void SetFeature(Node* Node_that_executed_this);
  // "type;;;;path;;;;index": the node's registered type name, its path and its sibling index.
  std::string StringInfoToSave(std::string_view save_separation_character) const;

  // The registered type of the recorded node, kept apart from the reference so that the record still says
  // which type it stands for once the node itself is gone.
  const TypeInfo* node_type() const { return node_type_; }
  // Set by RemoveSaveFeature: the component goes at the end of the frame, and until then it no longer counts.
  bool removed() const { return removed_; }

 private:
  friend struct SaveManager;
  const TypeInfo* node_type_ = nullptr;
  bool removed_ = false;
};

}  // namespace cadence::story
