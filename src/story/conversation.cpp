/*
 * Drives conversations node by node through one queue of steps. Starting a conversation submits a
 * step that makes it the current one and queues the run of its first node. When a node finishes,
 * it calls back into its conversation, which moves the index on and queues the next run, or
 * finishes and starts the chained conversation. Queued runs carry the epoch they were made in, so
 * one left over from before a reset, restart or step back is dropped. Frame marks per object break
 * loops of instant nodes.
 */
#include "story/conversation.h"

#include <deque>
#include <unordered_map>

#include "story/scene_manager.h"
#include "story/ui_manager.h"

namespace cadence::story {

// --- runner --------------------------------------------------------------------------------------------------

namespace runner {
namespace {
std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}
bool draining = false;
std::unordered_map<uint64_t, int64_t>& marks() {
  static std::unordered_map<uint64_t, int64_t> m;
  return m;
}
// Index in the upper 32 bits, generation in the lower: index 3, generation 2 gives
// 0x0000000300000002. An object that reuses a slot under a new generation does not inherit the old
// mark.
uint64_t key_of(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }
}  // namespace

// The outermost call drains the queue; a call made from inside a step only appends and returns.
// Code after a nested submit therefore runs before the submitted step does.
void submit(std::function<void()> step) {
  queue().push_back(std::move(step));
  if (draining) return;
  draining = true;
  // Runs on a throw too: without it draining would stay true and later steps would be queued but
  // never run.
  struct Done {
    ~Done() {
      draining = false;
      queue().clear();
    }
  } done;
  while (!queue().empty()) {
    // Moved out and popped before the call, so a step that clears the queue through reset() does
    // not destroy the function being executed.
    auto next = std::move(queue().front());
    queue().pop_front();
    next();
  }
}

bool allow_once_per_frame(const Object& object, const GameObject& context, const std::string& what) {
  int64_t frame = engine().time().frame_count();
  // A first run inserts the mark and passes. A later run passes only if the stored frame differs:
  // marked in frame 50, an object is refused again in 50 and allowed in 51.
  auto [it, fresh] = marks().try_emplace(key_of(object.handle()), frame);
  if (!fresh && it->second == frame) {
    engine().log().error(what + " ran again within one frame; stopped there to break the loop", context);
    return false;
  }
  it->second = frame;
  return true;
}

void reset() {
  queue().clear();
  marks().clear();
  draining = false;
}
}  // namespace runner

// --- Node ----------------------------------------------------------------------------------------------------

void Node::reflect(Reflect<Node>& r) {
  r.name("Node")
      .field("go_to_next_node", &Node::go_to_next_node)
      .field("executed_from_load", &Node::executed_from_load)
      .operation("Run_Node", &Node::Run_Node)
      .operation("Finish_Node", &Node::Finish_Node)
      .operation("Button_Pressed", &Node::Button_Pressed)
      .operation("Stop_Node", &Node::Stop_Node);
}

ConversationManager* Node::own_conversation() const { return game_object().get_component_in_parent<ConversationManager>(); }

void Node::Finish_Node() {
  // Decided before the flags are cleared. A run by the save loader uses up its flag here, so only
  // that one finish fails to advance.
  bool advance = go_to_next_node && !executed_from_load;
  executed_from_load = false;
  entered_through_back = false;
  if (!advance) return;
  if (ConversationManager* c = own_conversation()) c->Start_Next_Node();
}

void Node::Stop_Node() {
  stop_all_routines();
  entered_through_back = false;
}

void NodeTemplate::reflect(Reflect<NodeTemplate>& r) { r.name("NodeTemplate").base<Node>(); }

void NodeTemplate::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

// --- ConversationManager -------------------------------------------------------------------------------------

void ConversationManager::reflect(Reflect<ConversationManager>& r) {
  r.name("ConversationManager")
      .field("destroy_when_finished", &ConversationManager::destroy_when_finished)
      .field("start_conversation_when_done", &ConversationManager::start_conversation_when_done)
      .operation("Start_Conversation", &ConversationManager::Start_Conversation)
      .operation("Start_Conversation_Partway_Through", &ConversationManager::Start_Conversation_Partway_Through)
      .operation("Start_Next_Node", &ConversationManager::Start_Next_Node)
      .operation("Go_Back_One_Node", &ConversationManager::Go_Back_One_Node)
      .operation("Reset_Conversation", &ConversationManager::Reset_Conversation)
      .operation("Finish_Conversation", &ConversationManager::Finish_Conversation)
      .operation("Button_Pressed", &ConversationManager::Button_Pressed);
}

// Rebuilds the list from scratch. The collected_ flag lets a conversation be started before its
// own start() has run.
void ConversationManager::collect_nodes() {
  all_nodes.clear();
  for (Node* n : game_object().get_components_in_children<Node>()) all_nodes.emplace_back(n);
  collected_ = true;
}

void ConversationManager::Start_Conversation() {
  Ref<ConversationManager> self = this;
  // The step may come round after the conversation is gone, so it holds a Ref and tests it instead
  // of using a bare this.
  runner::submit([self] {
    if (self) self->start_now(0, true);
  });
}

void ConversationManager::Start_Conversation_Partway_Through(int node_to_start) {
  Ref<ConversationManager> self = this;
  runner::submit([self, node_to_start] {
    if (self) self->start_now(node_to_start, false);
  });
}

void ConversationManager::start_now(int first_node, bool reset_current) {
  if (!collected_) collect_nodes();
  // A load replays its recorded node and then resumes the conversation partway in the same frame.
  if (reset_current && !runner::allow_once_per_frame(*this, game_object(), "Conversation " + game_object().name))
    return;
  if (reset_current) {
    // The conversation being reset may be this one, on a restart. Resetting clears active and
    // cur_node, so it has to come before both are set below.
    ConversationManager* current = VNSceneManager::current_conversation.get();
    if (current && current->active) current->Reset_Conversation();
  }
  VNSceneManager::current_conversation = this;
  cur_node = first_node;
  active = true;
  ++epoch_;
  // An empty conversation finishes at once and may chain. Two empty ones chained to each other
  // stop when the first is asked to start twice in one frame.
  if (all_nodes.empty())
    Finish_Conversation();
  else
    Start_Node();
}

void ConversationManager::Start_Node() {
  if (cur_node < 0 || cur_node >= static_cast<int>(all_nodes.size())) return;
  Ref<ConversationManager> self = this;
  Ref<Node> node = all_nodes[static_cast<size_t>(cur_node)];
  // Epoch and index are captured by value, as they stand when the run is asked for. The index
  // alone would not do: after a step back and forward again, an old run would match it.
  runner::submit([self, node, epoch = epoch_, index = cur_node] {
    // Dropped when the conversation was reset, restarted or moved on before the step came round.
    if (!self || !node || !self->active || self->epoch_ != epoch || self->cur_node != index) return;
    // A run the save loader started and that is still going (a replayed fade) belongs to the load: the
    // conversation's own run starts the node afresh, and its finish advances the conversation.
    if (node->executed_from_load) {
      node->Stop_Node();
      node->executed_from_load = false;
    }
    if (!runner::allow_once_per_frame(*node, node->game_object(), "Node " + node->game_object().path())) return;
    node->Run_Node();
  });
}

void ConversationManager::Start_Next_Node() {
  // A node finishing after its conversation was reset or finished (a late routine, a second press on an
  // actions node) has nothing to advance.
  if (!active) return;
  // With three nodes, finishing index 1 queues index 2; finishing index 2 makes it 3, which ends
  // the conversation.
  ++cur_node;
  if (cur_node < static_cast<int>(all_nodes.size()))
    Start_Node();
  else
    Finish_Conversation();
}

void ConversationManager::Go_Back_One_Node() {
  if (!active || cur_node <= 0) return;
  if (UIManager* ui = UIManager::ui_manager.get()) {
    if (ui->text_panel) ui->text_panel->text.clear();
    if (ui->speaker_panel) ui->speaker_panel->text.clear();
  }
  // Stopped while cur_node still points at it; after the decrement the lookup would return the
  // previous node.
  if (Node* n = Get_Current_Node()) n->Stop_Node();
  --cur_node;
  ++epoch_;
  if (Node* previous = Get_Current_Node()) previous->entered_through_back = true;
  Start_Node();
}

void ConversationManager::Reset_Conversation() {
  ++epoch_;
  // A node the save loader is running rebuilds the stage of the loaded story whatever this conversation does:
  // stopping it would leave a replayed fade half done.
  for (auto& n : all_nodes)
    if (n && !n->executed_from_load) n->Stop_Node();
  active = false;
  cur_node = 0;
}

// Returns null when the index is outside the list, so callers test the result.
Node* ConversationManager::Get_Current_Node() const {
  if (cur_node < 0 || cur_node >= static_cast<int>(all_nodes.size())) return nullptr;
  return all_nodes[static_cast<size_t>(cur_node)].get();
}

void ConversationManager::Start_At_Node(Node* node) {
  if (!collected_) collect_nodes();
  for (size_t i = 0; i < all_nodes.size(); ++i) {
    // The null test keeps a null argument from matching an entry whose own reference is null. A
    // match starts partway and leaves any other running conversation alone; the fallback below
    // starts from the top and resets it.
    if (node && all_nodes[i].get() == node) {
      Start_Conversation_Partway_Through(static_cast<int>(i));
      return;
    }
  }
  engine().log().error("Node " + (node ? node->game_object().name : std::string("null")) +
                           " not found in Start_At_Node. Starting conversation at beginning",
                       game_object());
  Start_Conversation();
}

void ConversationManager::Finish_Conversation() { finish(true); }
void ConversationManager::Finish_Conversation_Without_Chain() { finish(false); }

void ConversationManager::finish(bool start_chain) {
  // Comes first so that active is already false when the chained conversation starts: that start
  // then finds nothing to reset, and late finishes of these nodes are ignored.
  Reset_Conversation();
  finished_conversation = true;
  if (destroy_when_finished) engine().destroy(&game_object());
  if (start_chain && start_conversation_when_done) start_conversation_when_done->Start_Conversation();
}

void ConversationManager::Button_Pressed() {
  if (!active) return;
  if (Node* n = Get_Current_Node()) n->Button_Pressed();
}

}  // namespace cadence::story
