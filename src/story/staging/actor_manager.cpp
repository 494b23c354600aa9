/*
 * Keeps the cast and works out where it stands. Instantiate_Actor puts an actor in actors_on_scene
 * and, unless it has its own marker, Add_Actor_To appends it to a line and recomputes the layout,
 * which writes the desired_position that the actor's own update glides to. Order in a side list is
 * the place on stage: index 0 is outermost, the last is nearest the middle. An actor that leaves
 * stays registered, marked as exiting, until Remove_Actor clears it from the lists. awake empties
 * the static lists and start sets side_width, which the side layout depends on.
 */
#include "story/staging/actor_manager.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "story/save/save_manager.h"
#include "story/ui_manager.h"

namespace cadence::story {

float ActorManager::space_per_actor_in_CENTER = 100;
bool ActorManager::use_inactive_actors = true;
Ref<ActorManager> ActorManager::actor_manager;
std::vector<Ref<Actor>> ActorManager::actors_on_scene;
std::vector<Ref<Actor>> ActorManager::exiting_actors;
std::vector<Ref<Actor>> ActorManager::left_actors;
std::vector<Ref<Actor>> ActorManager::right_actors;
std::vector<Ref<Actor>> ActorManager::center_actors;
float ActorManager::side_width = 0;

namespace {

bool holds(const std::vector<Ref<Actor>>& list, const Actor* a) {
  return std::find(list.begin(), list.end(), Ref<Actor>(const_cast<Actor*>(a))) != list.end();
}

void drop(std::vector<Ref<Actor>>& list, const Actor* a) {
  list.erase(std::remove(list.begin(), list.end(), Ref<Actor>(const_cast<Actor*>(a))), list.end());
}

std::vector<Ref<Actor>>* list_for(Actor_Positions p) {
  switch (p) {
    case Actor_Positions::LEFT: return &ActorManager::left_actors;
    case Actor_Positions::RIGHT: return &ActorManager::right_actors;
    case Actor_Positions::CENTER: return &ActorManager::center_actors;
    case Actor_Positions::CUSTOM: break;
  }
  return nullptr;
}

// Each actor of a line gets k × room + offset − room / 2, k running from n (index 0) down to 1.
void place_list(const std::vector<Ref<Actor>>& list, float room, float offset) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    Actor* a = list[static_cast<size_t>(i)].get();
    if (!a || ActorManager::is_exiting(a)) continue;
    // For three actors k is 3, 2, 1. With room -200 and offset 0 they get x -500, -300 and -100,
    // the middles of three 200-wide slots left of centre.
    int k = std::clamp(n - i - 1, 0, n - 1) + 1;
    a->desired_position.x = static_cast<float>(k) * room + offset - room / 2;
    a->desired_position.y = 0;
  }
}

// The lists forget actors that were destroyed behind their back (a scene unloaded with its actors).
void prune(std::vector<Ref<Actor>>& list) {
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

}  // namespace

void ActorManager::reflect(Reflect<ActorManager>& r) {
  r.name("ActorManager")
      .field("offscreen_left", &ActorManager::offscreen_left)
      .field("offscreen_right", &ActorManager::offscreen_right)
      .field("actors_folder", &ActorManager::actors_folder)
      .operation("Print_Out_Actors_On_Sides", &ActorManager::Print_Out_Actors_On_Sides);
}

void ActorManager::clear_lists() {
  actors_on_scene.clear();
  exiting_actors.clear();
  left_actors.clear();
  right_actors.clear();
  center_actors.clear();
}

void ActorManager::awake() {
  actor_manager = this;
  // The lists are static and outlive a scene, so entries from the previous one are dropped as the
  // new manager takes over.
  clear_lists();
  connect_staging_seam();
}

void ActorManager::start() {
  // Half the canvas is the width one side may fill. Without a UI manager the value stays as it
  // was, 0 on a first run.
  if (UIManager* ui = UIManager::ui_manager.get()) side_width = ui->canvas_width * 0.5f;
}

bool ActorManager::is_exiting(const Actor* a) { return holds(exiting_actors, a); }

void ActorManager::add_exiting(Actor* a) {
  if (a && !is_exiting(a)) exiting_actors.emplace_back(a);
}

bool ActorManager::Is_Actor_On_Scene(const std::string& name) { return Get_Actor(name) != nullptr; }

Actor* ActorManager::Get_Actor(const std::string& name) {
  // Actors on their way out are still listed here, so they are found by name until Remove_Actor
  // runs.
  for (auto& a : actors_on_scene)
    if (a && a->actor_name == name) return a.get();
  return nullptr;
}

Actor* ActorManager::Instantiate_Actor(const std::string& name, Actor_Positions destination, GameObject* custom) {
  if (Actor* on = Get_Actor(name)) {
    engine().log().info("Actor " + name + " already on scene");
    return on;
  }
  UIManager* ui = UIManager::ui_manager.get();
  GameObject* layer = ui ? ui->actor_parent.get() : nullptr;
  if (!layer) {
    engine().log().error("Unable to instantiate Actor " + name +
                         " because UIManager's actor_parent field is empty. Please set actor_parent field to an object.");
    return nullptr;
  }
  Actor* actor = nullptr;
  // Looks through the layer for an actor that Remove_Actor switched off; on equal names the last
  // one found wins.
  if (use_inactive_actors)
    for (Actor* a : layer->get_components_in_children<Actor>(true))
      if (a->actor_name == name) actor = a;
  if (actor) {
    // Reset comes before activation so the old colour, sprite and mirroring do not show.
    actor->Reset();
    actor->game_object().set_active(true);
  } else {
    ActorManager* m = actor_manager.get();
    std::string path = (m ? m->actors_folder : std::string("Actors/")) + name;
    std::string error;
    auto t = engine().resources().load<Template>(path, &error);
    GameObject* made = t ? engine().instantiate(*t, layer) : nullptr;
    actor = made ? made->get_component<Actor>() : nullptr;
    if (!actor) {
      engine().log().error("Unable to instantiate Actor " + name + ": no actor template " + path +
                           (error.empty() ? std::string(" with an Actor") : " (" + error + ")"));
      // A template without an Actor component would otherwise leave a stray object in the layer.
      if (made) engine().destroy_immediate(*made);
      return nullptr;
    }
  }
  actors_on_scene.emplace_back(actor);
  if (destination == Actor_Positions::CUSTOM && custom) {
    // Marked as standing at its own place, so moves and exits treat it as such and not by a former side.
    actor->position = Actor_Positions::CUSTOM;
    actor->custom_position = custom;
    Vec3 m = ui_local_position(*custom);
    actor->desired_position = {m.x, m.y * actor->game_object().transform().local_scale().y, 0};
  } else {
    Add_Actor_To(actor, destination);
  }
  return actor;
}

Vec3 ActorManager::Closest_Side_To_Exit(const Actor& actor) {
  ActorManager* m = actor_manager.get();
  GameObject* marker = m ? (actor.local_position().x <= 0 ? m->offscreen_left.get() : m->offscreen_right.get()) : nullptr;
  return marker ? ui_local_position(*marker) : Vec3{};
}

void ActorManager::Darken_All_Actors() {
  for (auto a : actors_on_scene)
    if (a && !is_exiting(a.get())) a->Darken();
}

void ActorManager::Brighten_All_Actors() {
  for (auto a : actors_on_scene)
    if (a && !is_exiting(a.get())) a->Lighten();
}

void ActorManager::Darken_All_Actors_But(const Actor* speaking) {
  if (!speaking) return;
  // Compares object names, not pointers, so an actor whose object shares the speaker's name is
  // spared too.
  for (auto a : actors_on_scene)
    if (a && !is_exiting(a.get()) && a->game_object().name != speaking->game_object().name) a->Darken();
}

void ActorManager::Bring_Actor_To_Front(Actor* a) {
  if (a) a->game_object().set_as_last_sibling();
}

void ActorManager::Bring_Actor_To_Back(Actor* a) {
  if (a) a->game_object().set_as_first_sibling();
}

void ActorManager::Remove_Actor_From_Positions_Lists(Actor* a) {
  drop(left_actors, a);
  drop(right_actors, a);
  drop(center_actors, a);
}

void ActorManager::Add_Actor_To(Actor* a, Actor_Positions destination) {
  if (!a) return;
  a->position = destination;
  auto* list = list_for(destination);
  // A listed actor keeps its place and nothing is laid out again. Other lists are not touched, so
  // a change of side must first call Remove_Actor_From_Positions_Lists, or the actor would stand
  // in two lines.
  if (!list || holds(*list, a)) return;
  list->emplace_back(a);
  Reevaluate_All_Actor_Positions();
}

void ActorManager::Move_Actor_Inwards(Actor* a) {
  if (!a) return;
  auto* list = list_for(a->position);
  if (!list || a->position == Actor_Positions::CENTER || !holds(*list, a)) return;
  drop(*list, a);
  // The end of the list is the innermost slot: A, B, C becomes B, C, A when A moves in.
  list->emplace_back(a);
  Reevaluate_All_Actor_Positions();
}

void ActorManager::Move_Actor_Outwards(Actor* a) {
  if (!a) return;
  auto* list = list_for(a->position);
  if (!list || a->position == Actor_Positions::CENTER || !holds(*list, a)) return;
  drop(*list, a);
  // The front is the outermost slot: A, B, C becomes C, A, B when C moves out.
  list->insert(list->begin(), Ref<Actor>(a));
  Reevaluate_All_Actor_Positions();
}

void ActorManager::Reevaluate_All_Actor_Positions() {
  for (auto* l : {&left_actors, &right_actors, &center_actors}) prune(*l);
  const float W = side_width;
  float total = 0, a = 0;
  // The centre is laid out first because its width narrows and shifts the sides. Example with W
  // 960 and two actors in the centre: they stand at 50 and -50, total is 200 and a is about 133.
  // Two on the left then get room -380 and stand at about -703 and -323; on the right the signs
  // turn round.
  if (!center_actors.empty()) {
    total = space_per_actor_in_CENTER * static_cast<float>(center_actors.size());
    place_list(center_actors, space_per_actor_in_CENTER, -total / 2);
    a = total / 1.5f;
  }
  if (!left_actors.empty()) place_list(left_actors, -(W - total) / static_cast<float>(left_actors.size()), -a);
  if (!right_actors.empty()) place_list(right_actors, (W - total) / static_cast<float>(right_actors.size()), a);
}

void ActorManager::Slide_Start_Position(Actor* a, Actor_Positions destination) {
  if (!a) return;
  GameObject* marker = destination == Actor_Positions::LEFT ? offscreen_left.get() : offscreen_right.get();
  Vec3 p = marker ? ui_local_position(*marker) : Vec3{};
  p.y = 0;
  a->set_local_position(p);
}

void ActorManager::Remove_Actor(const std::string& name) { Remove_Actor(Get_Actor(name)); }

void ActorManager::Remove_Actor(Actor* a) {
  if (!a) return;
  if (auto* anim = a->game_object().get_component<Animator>()) anim->rebind();
  drop(actors_on_scene, a);
  Remove_Actor_From_Positions_Lists(a);
  drop(exiting_actors, a);
  a->stop_all_routines();
  SaveManager::DeleteSaveFeatures(&a->game_object());
  // A switched-off object stays in the layer for Instantiate_Actor to find again. Both branches
  // end ExitActorNode's wait, which watches for an inactive or destroyed object.
  if (use_inactive_actors)
    a->game_object().set_active(false);
  else
    engine().destroy(&a->game_object());
  // Closes the gap the actor left. Slide_Out takes it off its line without a new layout, so the
  // others move up here at the latest.
  Reevaluate_All_Actor_Positions();
}

void ActorManager::Print_Out_Actors_On_Sides() {
  auto& log = engine().log();
  log.info("Actors on left side");
  for (auto& a : left_actors)
    if (a) log.info(a->actor_name);
  log.info("Actors in center");
  for (auto& a : center_actors)
    if (a) log.info(a->actor_name);
  log.info("Actors on right side");
  for (auto& a : right_actors)
    if (a) log.info(a->actor_name);
}

}  // namespace cadence::story
