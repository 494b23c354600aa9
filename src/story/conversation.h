// The conversation runner: the Node base every story node derives from, the conversation that runs its nodes
// one after another, and the steps of both, taken one at a time so that chains of instant nodes never recurse.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace cadence::story {

class ConversationManager;

// One step of a conversation. Every node finishes itself (at once, after a routine or on an advance), which
// starts the next node of its own conversation.
class Node : public Component {
 public:
  static void reflect(Reflect<Node>& r);

  // When the node finishes, its conversation goes on to the next node.
  bool go_to_next_node = true;
  // Run by the save loader rather than by its conversation: the next finish does not advance.
  bool executed_from_load = false;
  // Run again because the player stepped back onto it: nodes that change the story's state (stats, rolls)
  // do not apply it a second time. Cleared when the node finishes or stops.
  bool entered_through_back = false;

  virtual void Run_Node() {}
  virtual void Finish_Node();
  virtual void Button_Pressed() {}
  virtual void Stop_Node();

  // The conversation on this node's object or its nearest ancestor.
  ConversationManager* own_conversation() const;
};

// A node that finishes as soon as it runs.
class NodeTemplate : public Node {
 public:
  static void reflect(Reflect<NodeTemplate>& r);
  void Run_Node() override { Finish_Node(); }
  void Button_Pressed() override {}
  void Finish_Node() override;
};

// The root of a conversation: collects the nodes below it, in child order, and runs them in turn.
class ConversationManager : public Component {
 public:
  static void reflect(Reflect<ConversationManager>& r);

  bool destroy_when_finished = false;
  Ref<ConversationManager> start_conversation_when_done;
  std::vector<Ref<Node>> all_nodes;
  int cur_node = 0;
  bool active = false;
  bool finished_conversation = false;

  void start() override { collect_nodes(); }
  // The node chain: this object's nodes first, then its children depth first, skipping inactive objects.
  void collect_nodes();

  void Start_Conversation();
  void Start_Conversation_Partway_Through(int node_to_start);
  void Start_Next_Node();
  void Start_Node();
  void Go_Back_One_Node();
  void Reset_Conversation();
  Node* Get_Current_Node() const;
  void Start_At_Node(Node* node);
  void Finish_Conversation();
  // Finishes without starting `start_conversation_when_done`: a choice that jumps elsewhere.
  void Finish_Conversation_Without_Chain();
  void Button_Pressed();

 private:
  void start_now(int first_node, bool reset_current);
  void finish(bool start_chain);
  bool collected_ = false;
  // Counts starts and resets, so a queued run of a node from an earlier start is dropped.
  uint64_t epoch_ = 0;
};

// Steps of the runner (running a node, starting a conversation) happen one at a time: a step asked for while
// another is under way waits until that one returns. Chains of instant nodes thus loop instead of recursing,
// and a chain that comes back to a node or a conversation within one frame is stopped with an error line.
namespace runner {
// Runs `step` now, or right after the step in progress.
void submit(std::function<void()> step);
// True when `object` may run or start now; otherwise logs `what` + " ... ran again within one frame" and says
// false. `object` is marked as run in this frame.
bool allow_once_per_frame(const Object& object, const GameObject& context, const std::string& what);
// Forgets the steps and the marks (a fresh story process: tests, the story command).
void reset();
}  // namespace runner

}  // namespace cadence::story
