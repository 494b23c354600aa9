// The story test scene with a stage: an actor layer of 1280 × 720 (sides of 640) with its off-screen markers at
// ±900, an actor manager, and actors made in code, kept inactive under the layer for the manager to bring on.
#pragma once

#include <string>
#include <vector>

#include "story/save/feature_to_save.h"
#include "story/save/save_manager.h"
#include "story/staging/actor.h"
#include "story/staging/actor_manager.h"
#include "story/staging/actor_nodes.h"
#include "story/story_fixture.h"

namespace cadence::story::testing {

class StagingFixture : public StoryFixture {
 protected:
  StagingFixture() {
    ActorManager::clear_lists();
    ui->canvas_width = 1280;
    ui->canvas_height = 720;
    layer = &cadence::testing::make_box(ui->canvas->game_object(), "Actors", {0, 0, 1280, 720});
    ui->actor_parent = layer;
    GameObject& left = cadence::testing::make_box(*layer, "OffscreenLeft", {0, 0, 10, 10});
    GameObject& right = cadence::testing::make_box(*layer, "OffscreenRight", {0, 0, 10, 10});
    set_ui_local_position(left, {-900, 0, 0});
    set_ui_local_position(right, {900, 0, 0});
    GameObject& m = engine->create_object("ActorManager");
    m.set_active(false);
    actors = &m.add_component<ActorManager>();
    actors->offscreen_left = &left;
    actors->offscreen_right = &right;
    m.set_active(true);
    frames(1);  // the manager starts: sides of 640
  }
  ~StagingFixture() override { ActorManager::clear_lists(); }

  ConversationManager* c = nullptr;  // the conversation a test builds its nodes in

  // Ends conversation `c` with a line "next" and starts it: finished() tells when the nodes before it are done.
  void start() {
    line(*c, "After", "", "next");
    frames(1);
    c->Start_Conversation();
  }
  bool finished() const { return dialogue() == "next"; }
  // The staging records kept on an object, by the node each replays.
  static std::vector<std::string> records(GameObject& o) {
    std::vector<std::string> out;
    for (auto* f : SaveManager::features_of(o)) out.push_back(f->Node_to_Execute);
    return out;
  }

  // An actor waiting under the layer (inactive, as one that left the stage), with a child image to cross-fade.
  Actor& cast(const std::string& name) {
    GameObject& o = cadence::testing::make_box(*layer, name, {0, 0, 300, 600});
    o.add_component<Image>().sprite = sprite(name + "_Normal");
    GameObject& child = cadence::testing::make_box(o, "Fade", {0, 0, 300, 600});
    child.add_component<Image>();
    child.set_active(false);
    auto& a = o.add_component<Actor>();
    a.actor_name = name;
    o.set_active(false);
    return a;
  }

  // An actor brought on and standing at its place.
  Actor& on_stage(const std::string& name, Actor_Positions where) {
    cast(name);
    Actor* a = ActorManager::Instantiate_Actor(name, where, nullptr);
    a->set_local_position(a->desired_position);
    return *a;
  }

  static Resource<Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->size = {300, 600};
    return Resource<Sprite>(s, "Test/" + name);
  }

  static Color colour(const Actor& a) { return a.cur_image->color; }

  GameObject* layer = nullptr;
  ActorManager* actors = nullptr;
};

}  // namespace cadence::story::testing
