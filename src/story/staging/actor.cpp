/*
 * Drives one portrait frame by frame. Other code sets desired_position and update glides the
 * object there, while fades and dimming run as routines that write the colour of cur_image. Those
 * routines share that one colour, so the methods that start one first stop whatever the actor was
 * running. Leaving has two steps: the actor joins the manager's exiting list, then Remove_Actor
 * takes it off once the fade ends or the slide nears its marker. Without the image that awake
 * looks up, the colour work has no effect.
 */
#include "story/staging/actor.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "story/staging/actor_manager.h"

namespace cadence::story {

namespace {
constexpr float brightness_tick_seconds = 0.03f;
const Color white{1, 1, 1, 1};
const Color grey{0.5f, 0.5f, 0.5f, 1};
}  // namespace

void Actor::reflect(Reflect<Actor>& r) {
  r.name("Actor")
      .field("actor_name", &Actor::actor_name)
      .field("position", &Actor::position)
      .field("custom_position", &Actor::custom_position)
      .field("brigthness_change", &Actor::brigthness_change)
      .field("default_animation_name", &Actor::default_animation_name)
      .operation("Play_Animation", &Actor::Play_Animation)
      .operation("Reset", &Actor::Reset)
      .operation("Darken", &Actor::Darken)
      .operation("Lighten", &Actor::Lighten)
      .routine("Fade_In_Routine", &Actor::Fade_In_Routine)
      .routine("Fade_Out_Routine", &Actor::Fade_Out_Routine)
      .routine("Darken_Routine", &Actor::Darken_Routine)
      .routine("Lighten_Routine", &Actor::Lighten_Routine);
}

// Keeps the sprite the image starts with, which Reset puts back later. The first child's image, if
// there is one, carries the old picture in ChangeActorImageNode's cross-fade; without it that node
// swaps at once.
void Actor::awake() {
  cur_image = game_object().get_component<Image>();
  ensure_rect_transform(game_object());
  if (cur_image) default_image = cur_image->sprite;
  if (game_object().child_count() > 0) fading_child_image = game_object().child(0)->get_component<Image>();
}

void Actor::start() { Play_Animation(default_animation_name); }

Vec3 Actor::local_position() const { return ui_local_position(game_object()); }
void Actor::set_local_position(Vec3 p) { set_ui_local_position(game_object(), p); }

void Actor::update() {
  is_moving = false;
  Vec3 here = local_position();
  if (!nearly_equal(here, desired_position)) {
    // Moves a share of the remaining way, so the glide slows as it nears: at 0.02 s a frame t is
    // 0.06 and 100 units become 94. The clamp keeps a frame longer than a third of a second from
    // overshooting.
    float t = std::clamp(engine().time().delta() * 3.f, 0.f, 1.f);
    here = here + (desired_position - here) * t;
    set_local_position(here);
    float dx = here.x - desired_position.x, dy = here.y - desired_position.y;
    if (std::sqrt(dx * dx + dy * dy) > 1.f) is_moving = true;
  }
  // Removed as itself, not by name: while a load holds two story scenes, the new one has an actor of this name too.
  if (remove_when_out_of_sight && std::abs(here.x - desired_position.x) <= 30.f) ActorManager::Remove_Actor(this);
}

void Actor::Play_Animation(const std::string& animation_name) {
  if (animation_name.empty()) return;
  if (auto* a = game_object().get_component<Animator>()) a->play(animation_name);
}

void Actor::Reset() {
  remove_when_out_of_sight = false;
  if (cur_image) {
    cur_image->color = white;
    cur_image->sprite = default_image;
    cur_image->override_sprite = default_image;
  }
  Vec3 s = game_object().transform().local_scale();
  // Absolute values undo the mirroring of FlipActorFacingNode, which works by a negative x scale.
  game_object().transform().set_local_scale({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  Play_Animation(default_animation_name);
}

bool Actor::exiting() const { return ActorManager::is_exiting(this); }

void Actor::Fade_In(float over_time) {
  stop_all_routines();
  start_routine(Fade_In_Routine(over_time));
}

void Actor::Fade_Out(float over_time) {
  stop_all_routines();
  start_routine(Fade_Out_Routine(over_time));
}

Routine Actor::Fade_In_Routine(float d) {
  if (!cur_image) co_return;
  Color c = cur_image->color;
  float elapsed = 0;
  // A duration of zero or less skips the loop, so there is no division by zero and the alpha stays
  // as it was.
  while (elapsed < d) {
    elapsed += engine().time().delta();
    if (cur_image) cur_image->color = {c.r, c.g, c.b, std::clamp(elapsed / d, 0.f, 1.f)};
    co_await next_frame();
  }
}

Routine Actor::Fade_Out_Routine(float d) {
  ActorManager::add_exiting(this);
  Color c = cur_image ? cur_image->color : white;
  float elapsed = 0;
  while (elapsed < d) {
    elapsed += engine().time().delta();
    if (cur_image) cur_image->color = {c.r, c.g, c.b, 1.f - std::clamp(elapsed / d, 0.f, 1.f)};
    co_await next_frame();
  }
  engine().log().info("Removing actor " + actor_name, game_object());
  // Comes last because removal stops this actor's routines, this one among them, and deactivates
  // or destroys its object.
  ActorManager::Remove_Actor(this);
}

void Actor::Slide_In(Actor_Positions destination, float) {
  // The line is joined first so desired_position is set; then the actor jumps to its off-screen
  // marker and update glides it in.
  ActorManager::Add_Actor_To(this, destination);
  if (ActorManager* m = ActorManager::actor_manager.get()) m->Slide_Start_Position(this, position);
}

void Actor::Slide_Out(float) {
  if (remove_when_out_of_sight) return;
  auto drop = [this](std::vector<Ref<Actor>>& list) {
    list.erase(std::remove(list.begin(), list.end(), Ref<Actor>(this)), list.end());
  };
  ActorManager* m = ActorManager::actor_manager.get();
  auto marker = [m](bool left) {
    GameObject* o = m ? (left ? m->offscreen_left.get() : m->offscreen_right.get()) : nullptr;
    return o ? ui_local_position(*o) : Vec3{};
  };
  Vec3 target;
  switch (position) {
    case Actor_Positions::LEFT:
      drop(ActorManager::left_actors);
      target = marker(true);
      break;
    case Actor_Positions::RIGHT:
      drop(ActorManager::right_actors);
      target = marker(false);
      break;
    case Actor_Positions::CENTER:
      drop(ActorManager::center_actors);
      target = marker(false);
      break;
    case Actor_Positions::CUSTOM:
      target = ActorManager::Closest_Side_To_Exit(*this);
      break;
  }
  desired_position = target;
  desired_position.y = 0;
  // Being on the exiting list makes place_list skip this actor, so a new layout cannot overwrite
  // the exit target set above.
  ActorManager::add_exiting(this);
  remove_when_out_of_sight = true;
}

void Actor::Darken() {
  if (exiting()) return;
  stop_all_routines();
  start_routine(Darken_Routine());
}

void Actor::Lighten() {
  if (exiting()) return;
  if (!cur_image || nearly_equal(cur_image->color, white)) return;
  stop_all_routines();
  start_routine(Lighten_Routine());
}

// Darkening stops at the grey whatever the step: a step that does not divide 0.5 lands on it by the clamp
// rather than running on to black.
Routine Actor::Darken_Routine() {
  if (!cur_image) co_return;
  if (brigthness_change <= 0) {
    cur_image->color = grey;
    co_return;
  }
  float v = 0;
  for (;;) {
    if (!cur_image || nearly_equal(cur_image->color, grey)) co_return;
    // With a step of 0.2 the colour level goes 0.8, 0.6, then 0.5.
    v += brigthness_change;
    float c = std::clamp(v, 0.f, 0.5f);
    cur_image->color = {1 - c, 1 - c, 1 - c, 1};
    if (c >= 0.5f) co_return;
    co_await wait_seconds(brightness_tick_seconds);
  }
}

Routine Actor::Lighten_Routine() {
  if (!cur_image) co_return;
  if (brigthness_change <= 0) {
    cur_image->color = white;
    co_return;
  }
  float v = 0;
  for (;;) {
    if (!cur_image || nearly_equal(cur_image->color, white)) co_return;
    v += brigthness_change;
    float c = std::clamp(v, 0.f, 1.f);
    // Starts from the grey whatever the colour was: a step of 0.25 gives 0.625, 0.75, 0.875, 1.
    cur_image->color = {0.5f + 0.5f * c, 0.5f + 0.5f * c, 0.5f + 0.5f * c, 1};
    if (c >= 1.f) co_return;
    co_await wait_seconds(brightness_tick_seconds);
  }
}

void Actor::Place_At_Position(Actor_Positions destination) {
  position = destination;
  // Joining a line lays out the actors again at once, so desired_position is ready for the jump
  // below. CUSTOM has no line, and the target set earlier is used.
  ActorManager::Add_Actor_To(this, destination);
  set_local_position(desired_position);
}

}  // namespace cadence::story
