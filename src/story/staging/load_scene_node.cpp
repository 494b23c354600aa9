/*
 * Switches the game to a named scene, either with one direct load or with a routine that brings
 * the new scene in beside the old one. Run_Node checks the name first and picks the path. The
 * routine then keeps the old scene, and with it the loading display, until the new one is ready,
 * makes the new one active and unloads the old. The load handle and the percentage are shared
 * between the routine and show_progress.
 */
#include "story/staging/load_scene_node.h"

#include <algorithm>

#include "engine/ui/ui.h"
#include "story/ui_manager.h"

namespace cadence::story {

void LoadSceneNode::reflect(Reflect<LoadSceneNode>& r) {
  r.name("LoadSceneNode")
      .base<Node>()
      .field("level_to_load", &LoadSceneNode::level_to_load)
      .field("async_loading", &LoadSceneNode::async_loading)
      .routine("Async_Load_Level", &LoadSceneNode::Async_Load_Level);
}

void LoadSceneNode::Run_Node() {
  engine().log().info("Switching level: " + level_to_load, game_object());
  // Checked before anything is torn down: an unknown name would otherwise leave the story without input, its
  // loading text at 0 % for ever.
  if (engine().scenes().build_index_of(level_to_load) < 0) {
    engine().log().error("LoadSceneNode: no scene named '" + level_to_load + "' in the build list; the story goes on",
                         game_object());
    Finish_Node();
    return;
  }
  // The time scale belongs to the engine, not to a scene, so a paused or slowed story would
  // otherwise hand its scale to the next scene.
  engine().time().set_time_scale(1);
  if (!async_loading) {
    engine().scenes().load(level_to_load);
    return;
  }
  start_routine(Async_Load_Level());
}

void LoadSceneNode::show_progress() {
  // Progress of 0.45 shows as 45; a later, lower reading leaves the larger number standing.
  if (load_) percentage_ = std::max(percentage_, static_cast<int>(load_->progress() * 100));
  UIManager* ui = UIManager::ui_manager.get();
  if (ui && ui->loading_text) ui->loading_text->text = "Loading... " + std::to_string(percentage_) + "%";
}

Routine LoadSceneNode::Async_Load_Level() {
  UIManager* ui = UIManager::ui_manager.get();
  if (ui && ui->loading_icon) ui->loading_icon->set_active(true);
  if (ui && ui->loading_text) ui->loading_text->game_object().set_active(true);
  // Taken before the load starts, because the active scene is changed further down and the old one
  // must still be found for unloading.
  Ref<Scene> old_scene = engine().scenes().active_scene();
  // The input goes while the scenes change; only the component, as its object may hold more than the input.
  if (EventSystem* es = EventSystem::current()) engine().destroy_immediate(*es);
  percentage_ = 0;
  load_ = engine().scenes().load_async(level_to_load, LoadMode::Additive);
  // Holds the new scene back until the first loop has seen 0.9 of the load; the second loop waits
  // out the rest.
  load_->allow_activation = false;
  show_progress();
  while (load_->progress() < 0.9f && !load_->is_done()) {
    show_progress();
    co_await next_frame();
  }
  load_->allow_activation = true;
  while (load_->progress() < 1.f && !load_->is_done()) {
    show_progress();
    co_await next_frame();
  }
  show_progress();
  co_await next_frame();
  // Looked up again, since the interface may have gone during the frames waited.
  ui = UIManager::ui_manager.get();
  if (ui && ui->loading_icon) ui->loading_icon->set_active(false);
  if (ui && ui->loading_text) ui->loading_text->game_object().set_active(false);
  if (Scene* loaded = load_->scene()) engine().scenes().set_active_scene(*loaded);
  if (old_scene) engine().scenes().unload(*old_scene);
  engine().log().info("Done Async loading & switching to level: " + level_to_load);
}

void LoadSceneNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void LoadLevel::reflect(Reflect<LoadLevel>& r) {
  r.name("LoadLevel").operation("Load_Scene", &LoadLevel::Load_Scene);
}

void LoadLevel::Load_Scene(const std::string& scene) { engine().scenes().load(scene); }

}  // namespace cadence::story
