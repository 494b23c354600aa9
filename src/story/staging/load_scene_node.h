// The node that ends a story by switching the game to another scene, at once or behind the story's loading
// indicator, and a one-call scene switch for buttons of the story interface.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "story/conversation.h"

namespace cadence::story {

class LoadSceneNode : public Node {
 public:
  static void reflect(Reflect<LoadSceneNode>& r);
  std::string level_to_load;
  bool async_loading = false;

  // Switches scenes; it never finishes by itself (its scene goes away), except when the scene is not in the
  // build list: then it logs, leaves the input alone and finishes so the story goes on.
  void Run_Node() override;
  void Button_Pressed() override {}
  void Finish_Node() override;
  Routine Async_Load_Level();

  // The percentage the loading text shows; it never goes down.
  int percentage() const { return percentage_; }

 private:
  void show_progress();
  std::shared_ptr<AsyncLoad> load_;
  int percentage_ = 0;
};

// Loads a scene by name in place of the current ones (bound to an interface event).
class LoadLevel : public Component {
 public:
  static void reflect(Reflect<LoadLevel>& r);
  void Load_Scene(const std::string& scene);
};

}  // namespace cadence::story
