/*
 * Plays the whole game without a window, one fixed step at a time, and writes what happens to a
 * stream. Each frame applies the script's input, lets the stage bot and the story reader add
 * theirs, waits for the network and only then steps the engine. The engine's hooks write the event
 * lines and share the frame counter with the loop. They refer to local variables, so they are
 * taken out again before the function returns.
 */
#include "app/flow_runner.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include <fmt/format.h>

#include "online/network.h"
#include "stage/bots.h"
#include "story/branching.h"
#include "story/conversation.h"
#include "story/dialogue.h"
#include "story/scene_manager.h"
#include "story/ui_manager.h"

namespace cadence::app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;
// Without a script end or a frame limit a run stops after this many frames (ten minutes of play).
constexpr int kDefaultFrameLimit = 60 * 60 * 10;

// Advances a story the way a reader would: Submit once a line is fully shown, the first enabled answer of a choice.
class StoryReader {
 public:
  // Called once before each step. A Return pressed in one call is released at the start of the
  // next, so the game sees it held for exactly one step and the following line gets a fresh press.
  void plan(Engine& e) {
    if (submit_down_) {
      e.input().release(Key::Return);
      submit_down_ = false;
    }
    story::ConversationManager* c = story::VNSceneManager::current_conversation.get();
    story::Node* node = c && c->active ? c->Get_Current_Node() : nullptr;
    if (!node) return;
    if (dynamic_cast<story::ChoiceNode*>(node)) {
      story::UIManager* ui = story::UIManager::ui_manager.get();
      if (!ui || !ui->choice_panel || !ui->choice_panel->active_in_hierarchy()) return;
      for (auto& b : ui->choice_buttons)
        if (b && b->game_object().active_in_hierarchy() && b->is_interactable() && b->on_click.listener_count() > 0) {
          // The same choice can stay current for several frames after the click. Remembering its
          // handle gives one click per visit; answering another choice replaces the handle, so a
          // story that loops back can be answered again.
          if (node->handle() != answered_) {
            answered_ = node->handle();
            b->click();
          }
          return;
        }
      return;
    }
    if (auto* line = dynamic_cast<story::DialogueNode*>(node); line && line->done_printing) {
      e.input().press(Key::Return);
      submit_down_ = true;
    }
  }

 private:
  bool submit_down_ = false;
  Handle answered_{};
};

// Waits (in real time, at most `seconds`) until no request is on its way to the backend.
void settle_network(Engine& e, Ref<online::Network>& network, double seconds) {
  // The caller keeps the reference between frames, so the search is repeated only while it is
  // empty. With no Network object there is nothing to wait for.
  if (!network) network = e.find_object_of_type<online::Network>(true);
  online::Network* n = network.get();
  if (!n) return;
  // No step runs during the wait, so game time stands still. When the time is up the run goes on,
  // even with requests still open.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (n->http().on_the_wire() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

FlowResult run_flow(Engine& e, const FlowOptions& options, std::ostream& out) {
  FlowResult result;
  // Makes a bot only to test the name, before any hook is installed, so this early return leaves
  // nothing to undo.
  if (options.bot != "none" && !stage::make_bot(options.bot, options.seed)) {
    result.error = "unknown bot \"" + options.bot + "\" (perfect, sloppy or none)";
    return result;
  }
  if (e.scenes().build_count() == 0) {
    result.error = "the build list names no scenes";
    return result;
  }
  int frame = 0;
  std::unique_ptr<stage::StageBot> bot;
  StoryReader reader;
  // A fresh bot for every scene: it learns the level it finds once.
  e.scenes().on_loaded.push_back([&](cadence::Scene& scene, LoadMode) {
    out << fmt::format("{} scene {} {}\n", frame, scene.build_index(), scene.name()) << std::flush;
    if (options.bot != "none") bot = stage::make_bot(options.bot, options.seed);
  });
  e.hooks.button_clicked = [&](GameObject& button) { out << fmt::format("{} click {}\n", frame, button.path()); };
  int sink = -1;
  if (options.trace)
    sink = e.log().add_sink([&](const LogEntry& entry) { out << frame << " log " << format_log_line(entry); });

  std::string why;
  if (!e.scenes().open(e.config().content_dir / e.scenes().build_file(0), LoadMode::Single, &why)) {
    result.error = why;
  } else {
    // An explicit limit wins, and 0 runs no frame at all. Otherwise the script sets it: with a
    // last entry at frame 300 the limit is 301, so frame 300 is still played.
    const int limit = options.max_frames >= 0         ? options.max_frames
                      : options.input.last_frame() >= 0 ? options.input.last_frame() + 1
                                                        : kDefaultFrameLimit;
    Ref<online::Network> network;
    std::vector<Key> keys;
    for (; frame < limit; ++frame) {
      if (e.app().quit_requested()) break;
      if (options.input.wants_quit(frame)) {
        e.app().quit();
        break;
      }
      options.input.apply(frame, e.input());
      if (bot) {
        bot->plan(e, keys);
        // Press and release both come before the step, so a bot's key is a tap within one frame.
        for (Key k : keys) {
          e.input().press(k);
          e.input().release(k);
        }
        reader.plan(e);
      }
      // Comes after the input and right before the step, so answers to requests sent in earlier
      // frames are in when this frame runs.
      settle_network(e, network, options.network_wait_seconds);
      e.step(kFrameSeconds);
    }
    result.quit = e.app().quit_requested();
  }
  result.frames = frame;
  out << std::flush;
  if (sink >= 0) e.log().remove_sink(sink);
  e.hooks.button_clicked = nullptr;
  // Removes the last handler in the list, which must still be the one added above: anything that
  // adds a handler during the run has to remove it before this point.
  e.scenes().on_loaded.pop_back();
  return result;
}

}  // namespace cadence::app
