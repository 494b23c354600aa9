#include "story/save/save_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/scene_builder.h"
#include "engine/ui/event_system.h"
#include "formats/atomic_file.h"
#include "story/helpers.h"
#include "story/save/feature_to_save.h"
#include "story/save/save_manager.h"
#include "story/scene_manager.h"
#include "story/staging/actor.h"
#include "story/staging/actor_manager.h"
#include "story/stats.h"
#include "story/ui_manager.h"

namespace cadence::story {

namespace {

constexpr std::string_view separator = formats::SaveFile::feature_save_separation_character;

bool loading = false;
// The loaded conversation waits for the rebuilt stage before it goes on.
bool resume_pending = false;
// How long the loaded story waits at most for its replayed staging to finish (a node that never finishes must
// not hold the story for ever); replayed fades take a few seconds.
constexpr double max_settle_seconds = 10;
// The nodes the last load ran from its staging records.
std::vector<Ref<Node>> replayed;

// A path among the roots of a scene file built for a look (not in any scene, so nothing in it is active yet).
GameObject* find_in_roots(const std::vector<GameObject*>& roots, std::string_view path) {
  std::string_view head = path.substr(0, path.find('/'));
  std::string_view rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string_view();
  for (GameObject* r : roots) {
    if (r->name != head) continue;
    if (GameObject* o = rest.empty() ? r : r->find_child(rest)) return o;
  }
  return nullptr;
}

// The nodes a conversation of a scene file collects when it starts: those on objects active in the file.
int count_nodes(const GameObject& o) {
  if (!o.active_self()) return 0;
  int n = 0;
  for (const auto& c : o.components())
    if (dynamic_cast<const Node*>(c.get())) ++n;
  for (size_t i = 0; i < o.child_count(); ++i) n += count_nodes(*o.child(i));
  return n;
}

// The active objects of a tree, depth first, each before its children.
void subtree(GameObject& o, std::vector<GameObject*>& out) {
  if (!o.active_in_hierarchy()) return;
  out.push_back(&o);
  for (size_t i = 0; i < o.child_count(); ++i) subtree(*o.child(i), out);
}

bool under(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* at = &o; at; at = at->parent())
    if (at == &ancestor) return true;
  return false;
}

void restore_stats(const formats::SaveFile& save) {
  StatsManager::numbered_stats.entries = save.saved_numbered_stats;
  StatsManager::boolean_stats.entries = save.saved_boolean_stats;
  StatsManager::string_stats.entries = save.saved_string_stats;
  StatsManager::items = save.saved_items;
}

// Runs the node one staging record names, in `scene` only: during a load two copies of the story scene are
// loaded, and only the new one may be touched. Unresolvable records are logged and skipped.
void replay(const Scene& scene, const std::string& record) {
  Log& log = engine().log();
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    size_t next = record.find(separator, at);
    parts.push_back(record.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + separator.size();
  }
  if (parts.size() > 3) {
    log.error("Load: Staging record has too many parts; " + record);
    return;
  }
  GameObject* object = scene.find(parts.size() == 1 ? parts[0] : parts[1]);
  if (!object) {
    log.error("Load: Could not find node to execute; " + record);
    return;
  }
  if (parts.size() == 3) {
    int index = 0;
    const std::string& text = parts[2];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (ec != std::errc() || end != text.data() + text.size()) {
      log.error("Load: Sibling index is not a number; " + record);
      return;
    }
    if (index != -1) {
      GameObject* parent = object->parent();
      GameObject* sibling = nullptr;
      if (index >= 0) sibling = parent ? parent->child(static_cast<size_t>(index)) : scene.root(static_cast<size_t>(index));
      if (!sibling || !sibling->active_in_hierarchy()) {
        log.error("Load: Could not find node to execute when given sibling index; " + record);
        return;
      }
      object = sibling;
    }
  }
  Node* node = nullptr;
  if (parts.size() == 1) {
    node = object->get_component<Node>();
  } else {
    const TypeInfo* type = TypeRegistry::global().find(parts[0]);
    const TypeInfo& node_type = TypeRegistry::global().ensure<Node>();
    if (!type || !node_type.is_base_of(*type)) {
      log.error("Load: Not a story node type; " + record);
      return;
    }
    for (const auto& c : object->components())
      if (type->is_base_of(c->type())) {
        node = static_cast<Node*>(c.get());
        break;
      }
  }
  if (!node) {
    log.error("Load: Gameobject did not have attached node to execute; " + record);
    return;
  }
  node->executed_from_load = true;
  replayed.emplace_back(node);
  node->Run_Node();
}

}  // namespace

namespace {
// Runs on the loaded scene's manager, so that it outlives the scene the load started from.
Routine resume_when_settled(Ref<ConversationManager> conversation, int node) {
  const double deadline = engine().time().unscaled_time() + max_settle_seconds;
  // Cleared however the routine ends (its scene may go before the stage settles).
  struct Done {
    ~Done() { resume_pending = false; }
  } done;
  auto settled = wait_until([deadline] { return SaveFile::staging_settled() || engine().time().unscaled_time() >= deadline; });
  co_await std::move(settled);
  if (!SaveFile::staging_settled())
    engine().log().warning("Load: the rebuilt stage was still changing after " +
                           std::to_string(static_cast<int>(max_settle_seconds)) + " s; the story goes on");
  resume_pending = false;
  if (conversation) conversation->Start_Conversation_Partway_Through(node);
}
}  // namespace

std::string played_time_text(float seconds) {
  const auto total_minutes = static_cast<long long>(std::max(0.0, std::floor(static_cast<double>(seconds) / 60)));
  return fmt::format("{:02}:{:02}", total_minutes / 60, total_minutes % 60);
}

std::string saved_time_text(const formats::SaveTime& time) {
  // "2026-12-24T07:15:42.0000000": the ticks are already on the clock the save was stamped with.
  std::string text = formats::format_save_ticks(time.ticks);
  return text.substr(0, 10) + " " + text.substr(11, 5);
}

bool SaveFile::load_in_progress() { return loading || resume_pending; }

void SaveFile::forget_loads() {
  loading = false;
  resume_pending = false;
  replayed.clear();
}

bool SaveFile::staging_settled() {
  return std::none_of(replayed.begin(), replayed.end(), [](const Ref<Node>& n) { return n && n->executed_from_load; });
}

bool SaveFile::Save() {
  Engine& e = engine();
  if (loading) {
    e.log().error("Nothing to save while a save is being loaded");
    return false;
  }
  ConversationManager* conversation = VNSceneManager::current_conversation.get();
  // A finished conversation would be resumed from its first node: there is nothing to come back to.
  if (!conversation || !conversation->active) {
    e.log().error("Nothing to save: no conversation is running");
    return false;
  }
  Scene* scene = conversation->game_object().scene();
  current_scene = scene ? scene->name() : std::string();
  current_conv = SaveManager::GetObjectPath(conversation->game_object());
  current_conv_node = conversation->cur_node;
  time_saved = formats::save_time_local(e.wall_clock().now());
  VNSceneManager* manager = VNSceneManager::scene_manager.get();
  time_played = manager ? manager->play_time : 0;
  remaining_conversations.clear();
  if (scene)
    for (ConversationManager* c : scene->find_objects_of_type<ConversationManager>())
      remaining_conversations.push_back(SaveManager::GetObjectPath(c->game_object()));
  saved_numbered_stats = StatsManager::numbered_stats.entries;
  saved_boolean_stats = StatsManager::boolean_stats.entries;
  saved_string_stats = StatsManager::string_stats.entries;
  saved_items = StatsManager::items;
  Nodes_to_Execute_on_Load.clear();
  UIManager* ui = UIManager::ui_manager.get();
  if (ui && ui->canvas) {
    GameObject& canvas = ui->canvas->game_object();
    auto add = [&](GameObject& o) {
      for (FeatureToSave* f : SaveManager::features_of(o)) {
        Nodes_to_Execute_on_Load.push_back(f->StringInfoToSave(separator));
        e.log().info(f->Node_to_Execute);
      }
    };
    std::vector<GameObject*> staged;
    subtree(canvas, staged);
    for (GameObject* o : staged) add(*o);
    // Staged objects outside the canvas (the story's audio sources) are kept too, after the canvas's.
    if (scene)
      for (GameObject* o : scene->objects())
        if (!under(*o, canvas)) add(*o);
  } else {
    e.log().error("UIManager.ui_manager.canvas is not set. Features to save not saved");
  }
  log_categories.assign(VNSceneManager::text_logs.begin(), VNSceneManager::text_logs.end());
  log_text = manager ? manager->Conversation_log() : std::string();
  return SaveManager::AddNewSave(*this);
}

std::string SaveFile::check(const formats::SaveFile& save) {
  Engine& e = engine();
  if (save.current_conv.empty()) return "the save has no current conversation";
  const int index = e.scenes().build_index_of(save.current_scene);
  if (index < 0) return "the scene \"" + save.current_scene + "\" is not in the build list";
  // The scene file is built (not woken) to look at it: nothing of the running story is touched.
  const std::string file = e.scenes().build_file(index);
  std::string error;
  auto text = read_file(e.config().content_dir / file, &error);
  nlohmann::json doc;
  std::vector<std::unique_ptr<GameObject>> built;
  SceneBuilder builder(e.resources(), file);
  if (!text || !SceneBuilder::parse(*text, file, doc, error)) return error;
  if (!builder.build_scene(doc, built)) return builder.error();
  std::vector<GameObject*> roots;
  for (auto& r : built) roots.push_back(r.get());
  GameObject* object = find_in_roots(roots, save.current_conv);
  if (!object || !object->get_component<ConversationManager>())
    return "the scene \"" + save.current_scene + "\" has no conversation at \"" + save.current_conv + "\"";
  const int nodes = count_nodes(*object);
  if (save.current_conv_node < 0 || save.current_conv_node >= nodes)
    return fmt::format("node {} is outside the conversation \"{}\", which has {} nodes", save.current_conv_node,
                       save.current_conv, nodes);
  return {};
}

Routine SaveFile::load(formats::SaveFile save) {
  Engine& e = engine();
  if (loading) {
    e.log().error("Load refused: another load is under way");
    co_return;
  }
  if (std::string why = check(save); !why.empty()) {
    e.log().error("Load refused, the story stays where it is: " + why);
    co_return;
  }
  loading = true;
  // Cleared however the routine ends: its owner may sit in the scene this load unloads.
  struct Done {
    ~Done() { loading = false; }
  } done;

  // 1. Quiet the story being left, set the saved stats and items, and load the saved scene beside it.
  e.log().info("Loading..." + std::to_string(save.current_conv_node));
  Ref<Scene> old_scene = e.scenes().active_scene();
  std::vector<Ref<Scene>> before;
  for (size_t i = 0; i < e.scenes().scene_count(); ++i) before.emplace_back(e.scenes().scene_at(i));
  if (VNSceneManager* old_manager = VNSceneManager::scene_manager.get()) {
    // Its advances and its running nodes would reach the new story's conversation and interface.
    old_manager->set_enabled(false);
    if (Scene* s = old_manager->game_object().scene()) {
      for (ConversationManager* c : s->find_objects_of_type<ConversationManager>())
        if (c->active) c->Reset_Conversation();
      // What an earlier load replayed there and is still running goes too.
      for (Node* n : s->find_objects_of_type<Node>())
        if (n->executed_from_load) {
          n->Stop_Node();
          n->executed_from_load = false;
        }
    }
  }
  StatsManager::Clear_All_Stats();
  // Before the new scene starts: its manager shows the items, and its nodes may name actors by string stats.
  restore_stats(save);
  // The new scene brings its own input event system. Only the component goes: the object it sits on may hold
  // the very button this load was started from.
  if (EventSystem* es = EventSystem::current()) e.destroy(es);
  VNSceneManager::scene_manager = nullptr;
  e.scenes().load(save.current_scene, LoadMode::Additive);
  // The scene arrives at the end of the frame the load was asked in (the next one, when asked between frames),
  // and has started by the frame after.
  Scene* scene = nullptr;
  for (int frames = 0; !scene && frames < 3; ++frames) {
    co_await next_frame();
    for (size_t i = 0; i < e.scenes().scene_count() && !scene; ++i) {
      Scene* s = e.scenes().scene_at(i);
      if (s->name() == save.current_scene && std::find(before.begin(), before.end(), Ref<Scene>(s)) == before.end())
        scene = s;
    }
  }
  if (!scene) {
    e.log().error("Load: the scene " + save.current_scene + " did not load");
    co_return;
  }

  // 2. Rebuild the staging in the new scene, restore the log and continue the saved conversation.
  if (Pause* p = Pause::pause.get()) p->ResumeGame();
  VNSceneManager* manager = VNSceneManager::scene_manager.get();
  if (!manager || manager->game_object().scene() != scene) {
    auto managers = scene->find_objects_of_type<VNSceneManager>();
    manager = managers.empty() ? nullptr : managers.front();
  }
  GameObject* conversation_object = scene->find(save.current_conv);
  ConversationManager* conversation =
      conversation_object ? conversation_object->get_component<ConversationManager>() : nullptr;
  if (!manager || !conversation) {
    e.log().error("Load: the scene " + save.current_scene + " has no " +
                  (manager ? "conversation at " + save.current_conv : std::string("VNSceneManager")));
    co_return;
  }
  manager->starting_conversation = nullptr;
  manager->play_time += save.time_played;
  restore_stats(save);
  ActorManager::clear_lists();
  replayed.clear();
  for (const std::string& record : save.Nodes_to_Execute_on_Load) replay(*scene, record);
  for (ConversationManager* c : scene->find_objects_of_type<ConversationManager>())
    if (std::find(save.remaining_conversations.begin(), save.remaining_conversations.end(),
                  SaveManager::GetObjectPath(c->game_object())) == save.remaining_conversations.end())
      e.destroy(&c->game_object());
  StatsManager::Print_All_Stats();
  VNSceneManager::text_logs = {save.log_categories.begin(), save.log_categories.end()};
  // Set, not added: adding would append the whole log to the "Default" category once more on every load.
  manager->set_Conversation_log(save.log_text);
  // The story goes on once the replayed staging is done (a replayed fade plays again from its start): nodes
  // that need no press (an exit, a scene change) would otherwise run on past a stage still being rebuilt.
  resume_pending = true;
  manager->start_routine(resume_when_settled(conversation, save.current_conv_node));
  co_await next_frame();

  // 3. The loaded scene takes over; the old one goes.
  for (const std::string& name : save.flipped_actors)
    if (Actor* actor = ActorManager::Get_Actor(name)) {
      Vec3 scale = actor->transform().local_scale();
      actor->transform().set_local_scale({-scale.x, scale.y, scale.z});
    }
  e.scenes().set_active_scene(*scene);
  if (Scene* old = old_scene.get(); old && old != scene) e.scenes().unload(*old);
  AudioListener::set_pause(false);
  loading = false;
  co_await next_frame();
}

}  // namespace cadence::story
