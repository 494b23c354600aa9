/*
 * Story steps that act on the cast. The nodes for a single actor look it up with resolve, hand the
 * work to Actor or ActorManager, and call Finish_Node so the story goes on, either at once or from
 * a routine that waits for the effect. A missing actor is passed over and does not hold up the
 * story. Nodes whose effect has to outlast a save attach a record to the actor's object with
 * SetSaveFeature; when such a node is replayed with executed_from_load, it applies the end state
 * at once instead of animating.
 */
#include "story/staging/actor_nodes.h"

#include <cmath>

#include "story/save/feature_to_save.h"
#include "story/save/save_manager.h"
#include "story/staging/actor_manager.h"

namespace cadence::story {

namespace {
constexpr float exit_poll_seconds = 0.1f;

// Drops the actor's records of one node type.
void drop_records(GameObject& o, const TypeInfo& type) {
  for (auto* f : SaveManager::features_of(o))
    if (f->node_type() == &type) engine().destroy_immediate(*f);
}
}

// --- ActorNode ------------------------------------------------------------------------------------------------

void ActorNode::reflect(Reflect<ActorNode>& r) {
  r.name("ActorNode").base<Node>().field("actor_name_from", &ActorNode::actor_name_from);
}

Actor* ActorNode::resolve() {
  // Also stores the name for the messages and for the wait that looks the actor up again, so
  // resolve has to run before either.
  actual_actor_name = VNSceneManager::GetStringFromSource(actor_name, actor_name_from, false);
  return ActorManager::Get_Actor(actual_actor_name);
}

void ActorNode::report_missing(const std::string& name) {
  engine().log().error(name + " is not on the scene. Remember to correctly name your actor and use 'EnterActorNode'",
                       game_object());
}

void ActorNode::Finish_Node() {
  // A pending wait would otherwise call Finish_Node a second time if the node was finished early.
  stop_all_routines();
  Node::Finish_Node();
}

// --- EnterActorNode -------------------------------------------------------------------------------------------

void EnterActorNode::reflect(Reflect<EnterActorNode>& r) {
  r.name("EnterActorNode")
      .base<ActorNode>()
      .field("actor_name", &EnterActorNode::actor_name)
      .field("entrance_type", &EnterActorNode::entrance_type)
      .field("fade_in_time", &EnterActorNode::fade_in_time)
      .field("destination", &EnterActorNode::destination)
      .field("custom_position", &EnterActorNode::custom_position);
}

void EnterActorNode::Run_Node() {
  if (resolve()) {
    engine().log().info("Actor " + actual_actor_name + " already on scene", game_object());
    Finish_Node();
    return;
  }
  if (VNSceneManager::verbose_debug_logs) engine().log().info("Creating new actor " + actual_actor_name, game_object());
  GameObject* marker = destination == Actor_Positions::CUSTOM ? custom_position.get() : nullptr;
  Actor* actor = ActorManager::Instantiate_Actor(actual_actor_name, destination, marker);
  if (!actor) {
    engine().log().error("EnterActorNode: actor " + actual_actor_name + " could not be brought on; the story goes on",
                         game_object());
    Finish_Node();
    return;
  }
  // Recorded before the load branch, so an actor restored by a replay carries its entrance record
  // too and a later save can include it.
  SaveManager::SetSaveFeature(this, &actor->game_object());
  // A load puts the actor where the entrance left it, at once.
  if (executed_from_load) {
    actor->Place_At_Position(destination);
    Finish_Node();
    return;
  }
  switch (entrance_type) {
    case Entrance_Type::Slide_In:
      actor->Slide_In(destination, fade_in_time);
      Finish_Node();
      break;
    case Entrance_Type::Fade_In:
      actor->Place_At_Position(destination);
      actor->Fade_In(fade_in_time);
      // Waits a little past the fade: 1 s of fading holds the story for 1.2 s, so the actor is at
      // full alpha before the next node.
      start_routine(Wait(fade_in_time + 0.2f));
      break;
    case Entrance_Type::None:
      Finish_Node();
      break;
  }
}

Routine EnterActorNode::Wait(float seconds) {
  co_await wait_seconds(seconds);
  Finish_Node();
}

// --- ExitActorNode --------------------------------------------------------------------------------------------

void ExitActorNode::reflect(Reflect<ExitActorNode>& r) {
  r.name("ExitActorNode")
      .base<ActorNode>()
      .field("actor_name", &ExitActorNode::actor_name)
      .field("slide_out", &ExitActorNode::slide_out)
      .field("fade_out", &ExitActorNode::fade_out)
      .field("fade_out_time", &ExitActorNode::fade_out_time);
}

void ExitActorNode::Run_Node() {
  Actor* actor = resolve();
  if (!actor) {
    report_missing(actor_name);
    Finish_Node();
    return;
  }
  if (!fade_out && !slide_out) {
    ActorManager::Remove_Actor(actor);
    Finish_Node();
    return;
  }
  if (fade_out)
    actor->Fade_Out(fade_out_time);
  else
    actor->Slide_Out(fade_out_time);
  start_routine(Wait(&actor->game_object()));
}

// Remove_Actor ends both kinds of exit by deactivating or destroying the object, and either one
// stops this loop. The Ref is tested first because a destroyed object cannot be asked whether it
// is active.
Routine ExitActorNode::Wait(Ref<GameObject> actor) {
  while (actor && actor->active_in_hierarchy()) co_await wait_seconds(exit_poll_seconds);
  Finish_Node();
}

// --- ExitAllActorsNode ----------------------------------------------------------------------------------------

void ExitAllActorsNode::reflect(Reflect<ExitAllActorsNode>& r) {
  r.name("ExitAllActorsNode")
      .base<Node>()
      .field("slide_out", &ExitAllActorsNode::slide_out)
      .field("fade_out", &ExitAllActorsNode::fade_out)
      .field("wait_for_actors_to_exit", &ExitAllActorsNode::wait_for_actors_to_exit)
      .routine("Wait", &ExitAllActorsNode::Wait);
}

void ExitAllActorsNode::Run_Node() {
  auto cast = ActorManager::actors_on_scene;  // removing changes the list
  for (auto it = cast.rbegin(); it != cast.rend(); ++it) {
    Actor* a = it->get();
    if (!a) continue;
    if (slide_out || fade_out) {
      engine().log().info("Exit all: " + a->actor_name, game_object());
      if (fade_out)
        a->Fade_Out(1);
      else
        a->Slide_Out(1);
    } else {
      engine().log().info("Exit all immediately: " + a->actor_name, game_object());
      ActorManager::Remove_Actor(a);
    }
  }
  if (wait_for_actors_to_exit)
    start_routine(Wait());
  else
    Finish_Node();
}

// Waits for the whole register to empty, so an actor brought on meanwhile also has to leave first.
Routine ExitAllActorsNode::Wait() {
  while (!ActorManager::actors_on_scene.empty()) co_await wait_seconds(exit_poll_seconds);
  Finish_Node();
}

void ExitAllActorsNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

// --- Moves ----------------------------------------------------------------------------------------------------

void MoveActorInwardsNode::reflect(Reflect<MoveActorInwardsNode>& r) {
  r.name("MoveActorInwardsNode")
      .base<ActorNode>()
      .field("actor_name", &MoveActorInwardsNode::actor_name)
      .field("wait_until_actor_has_stopped", &MoveActorInwardsNode::wait_until_actor_has_stopped)
      .routine("Wait_Until_Actor_Is_Stopped", &MoveActorInwardsNode::Wait_Until_Actor_Is_Stopped);
}

void MoveActorOutwardsNode::reflect(Reflect<MoveActorOutwardsNode>& r) {
  // Inherits the fields and the wait of the inwards node; the difference is the flag passed to
  // move.
  r.name("MoveActorOutwardsNode").base<MoveActorInwardsNode>();
}

void MoveActorInwardsNode::Run_Node() { move(true); }
void MoveActorOutwardsNode::Run_Node() { move(false); }

void MoveActorInwardsNode::move(bool inwards) {
  Actor* actor = resolve();
  if (!actor) {
    engine().log().error(actual_actor_name + " actor is not on the scene. Please use an Enter Actor Node for " +
                             actual_actor_name,
                         game_object());
    Finish_Node();
    return;
  }
  if (inwards)
    ActorManager::Move_Actor_Inwards(actor);
  else
    ActorManager::Move_Actor_Outwards(actor);
  if (wait_until_actor_has_stopped)
    start_routine(Wait_Until_Actor_Is_Stopped());
  else
    Finish_Node();
}

Routine MoveActorInwardsNode::Wait_Until_Actor_Is_Stopped() {
  // is_moving is worked out in Actor::update, so right after the move it still tells of the frame
  // before. Without this pause the loop could end before the glide starts.
  co_await next_frame();
  for (;;) {
    // Looked up by name again on each pass, because the actor may be removed during the wait; the
    // node then finishes instead of waiting on.
    Actor* actor = ActorManager::Get_Actor(actual_actor_name);
    if (!actor) {
      engine().log().info("Could not find actor " + actual_actor_name, game_object());
      break;
    }
    // The flag goes false once the actor is within 1 unit of its target, so the last bit of the
    // glide is not waited for.
    if (!actor->is_moving) break;
    co_await next_frame();
  }
  Finish_Node();
}

// --- ChangeSideNode -------------------------------------------------------------------------------------------

void ChangeSideNode::reflect(Reflect<ChangeSideNode>& r) {
  r.name("ChangeSideNode")
      .base<ActorNode>()
      .field("actor", &ChangeSideNode::actor_name)
      .field("destination", &ChangeSideNode::destination);
}

void ChangeSideNode::Run_Node() {
  Actor* actor = resolve();
  if (actual_actor_name.empty()) {
    engine().log().error("Actor " + actual_actor_name + " name is null or empty", game_object());
  } else if (!actor) {
    engine().log().error("Actor " + actual_actor_name + " is not on the scene. Use EnterActorNode to place them on the scene",
                         game_object());
  } else {
    // Add_Actor_To leaves the other lists alone; without this the actor would keep a slot in its
    // old line as well.
    ActorManager::Remove_Actor_From_Positions_Lists(actor);
    // The side is staging a save must bring back: recorded like the entrance, and a load's replay puts the actor
    // on its side at once instead of gliding there.
    if (executed_from_load) {
      actor->Place_At_Position(destination);
    } else {
      actor->position = destination;
      ActorManager::Add_Actor_To(actor, destination);
    }
    SaveManager::SetSaveFeature(this, &actor->game_object());
  }
  Finish_Node();
}

// --- Flip, darken, brighten, order, animation -----------------------------------------------------------------

void FlipActorFacingNode::reflect(Reflect<FlipActorFacingNode>& r) {
  r.name("FlipActorFacingNode").base<ActorNode>().field("actor_name", &FlipActorFacingNode::actor_name);
}

void FlipActorFacingNode::Run_Node() {
  Actor* actor = resolve();
  if (!actor) {
    report_missing(actual_actor_name);
    Finish_Node();
    return;
  }
  Transform& t = actor->game_object().transform();
  Vec3 s = t.local_scale();
  // A replayed record stands for "mirrored": set it, whatever the facing now.
  s.x = executed_from_load ? -std::abs(s.x) : -s.x;
  t.set_local_scale(s);
  GameObject& o = actor->game_object();
  // A negative x scale means mirrored, and that is the state recorded. From 1 the first flip gives
  // -1 and a record; the second gives 1 and drops it. On a replay -1 stays -1, where a plain flip
  // would turn it back.
  if (s.x < 0) {
    SaveManager::SetSaveFeature(this, &o);
  } else {
    drop_records(o, type());
  }
  Finish_Node();
}

void DarkenActorNode::reflect(Reflect<DarkenActorNode>& r) {
  r.name("DarkenActorNode").base<ActorNode>().field("actor", &DarkenActorNode::actor_name);
}

// A dimmed actor stays dimmed across a save: the darken is recorded (a brighten drops the record), and a load's
// replay gives the grey at once.
void DarkenActorNode::Run_Node() {
  if (Actor* a = resolve()) {
    SaveManager::SetSaveFeature(this, &a->game_object());
    // Writes the grey directly and keeps the alpha, so a restored stage does not visibly dim after
    // the load.
    if (executed_from_load && a->cur_image)
      a->cur_image->color = {0.5f, 0.5f, 0.5f, a->cur_image->color.a};
    else
      a->Darken();
  } else {
    report_missing(actual_actor_name);
  }
  Finish_Node();
}

void BrightenActorNode::reflect(Reflect<BrightenActorNode>& r) {
  r.name("BrightenActorNode").base<ActorNode>().field("actor_name", &BrightenActorNode::actor_name);
}

void BrightenActorNode::Run_Node() {
  if (Actor* a = resolve()) {
    // Removes what DarkenActorNode recorded, or a load would dim the actor again. The brightening
    // itself needs no record: without a dimming record there is nothing to undo.
    drop_records(a->game_object(), TypeRegistry::global().ensure<DarkenActorNode>());
    a->Lighten();
  } else
    report_missing(actual_actor_name);
  Finish_Node();
}

void DarkenAllActorsNode::reflect(Reflect<DarkenAllActorsNode>& r) { r.name("DarkenAllActorsNode").base<Node>(); }

void DarkenAllActorsNode::Run_Node() {
  // The dimming goes on in the actors' own routines after this node has finished.
  ActorManager::Darken_All_Actors();
  Finish_Node();
}

void BrightenAllActorsNode::reflect(Reflect<BrightenAllActorsNode>& r) { r.name("BrightenAllActorsNode").base<Node>(); }

void BrightenAllActorsNode::Run_Node() {
  ActorManager::Brighten_All_Actors();
  Finish_Node();
}

void BringActorForwardNode::reflect(Reflect<BringActorForwardNode>& r) {
  r.name("BringActorForwardNode").base<ActorNode>().field("actor_name", &BringActorForwardNode::actor_name);
}

void BringActorForwardNode::Run_Node() {
  if (Actor* a = resolve())
    ActorManager::Bring_Actor_To_Front(a);
  else
    report_missing(actual_actor_name);
  Finish_Node();
}

void BringActorBackwardNode::reflect(Reflect<BringActorBackwardNode>& r) {
  r.name("BringActorBackwardNode").base<ActorNode>().field("actor_name", &BringActorBackwardNode::actor_name);
}

void BringActorBackwardNode::Run_Node() {
  if (Actor* a = resolve())
    ActorManager::Bring_Actor_To_Back(a);
  else
    report_missing(actual_actor_name);
  Finish_Node();
}

void PlayActorAnimationNode::reflect(Reflect<PlayActorAnimationNode>& r) {
  r.name("PlayActorAnimationNode")
      .base<ActorNode>()
      .field("actor_name", &PlayActorAnimationNode::actor_name)
      .field("animation_name", &PlayActorAnimationNode::animation_name);
}

void PlayActorAnimationNode::Run_Node() {
  // A missing actor or an empty animation name is passed over without a message.
  if (Actor* a = resolve()) a->Play_Animation(animation_name);
  Finish_Node();
}

// --- ChangeActorImageNode -------------------------------------------------------------------------------------

void ChangeActorImageNode::reflect(Reflect<ChangeActorImageNode>& r) {
  r.name("ChangeActorImageNode")
      .base<ActorNode>()
      .field("actor_name", &ChangeActorImageNode::actor_name)
      .field("new_image", &ChangeActorImageNode::new_image)
      .field("fade_in_new_image", &ChangeActorImageNode::fade_in_new_image)
      .field("fade_out_time", &ChangeActorImageNode::fade_out_time)
      .field("lighten_actor", &ChangeActorImageNode::lighten_actor)
      .field("bring_actor_to_front", &ChangeActorImageNode::bring_actor_to_front);
}

void ChangeActorImageNode::Run_Node() {
  stop_all_routines();  // a cross-fade of an earlier run of this node ends where it was going
  // If an earlier cross-fade was still open, this shows its new picture in full and hides the
  // child, so the picture taken as old below is a finished one.
  snap_to_end();
  Actor* actor = resolve();
  if (!actor) {
    Finish_Node();
    report_missing(actual_actor_name);
    return;
  }
  SaveManager::SetSaveFeature(this, &actor->game_object());
  engine().log().info("Actor on scene " + actor->actor_name, game_object());
  Image* own = actor->cur_image.get();
  Image* child = actor->fading_child_image.get();
  if (!own) {
    Finish_Node();
    return;
  }
  // The plain swap covers the cases that cannot or should not fade. A time of 0 would divide by
  // zero in the fades, a missing child leaves no place for the old picture, and a load shows the
  // result at once.
  if (!fade_in_new_image || fade_out_time <= 0 || !child || executed_from_load) {
    own->override_sprite = new_image;
    Finish_Node();
    return;
  }
  // The picture now on show: an override, when set, stands in for the image's own sprite.
  Resource<Sprite> old = own->override_sprite ? own->override_sprite : own->sprite;
  if (lighten_actor) actor->Lighten();
  if (bring_actor_to_front) ActorManager::Bring_Actor_To_Front(actor);
  child->game_object().set_active(true);
  // The child takes over the actor's present picture, colour and size, so the old look can fade
  // out on it while the actor's own image fades in with the new one.
  child->override_sprite = old;
  child->color = own->color;
  child->rect_transform().size_delta = own->rect_transform().size_delta;
  fading_ = actor;
  start_routine(Fade_Out(fade_out_time, child));
  own->override_sprite = new_image;
  start_routine(Fade_In(fade_out_time, own));
  // Runs a tenth longer than the fades, 1.1 s for a fade of 1 s, to let both reach their end
  // before Finish_Node stops the routines.
  start_routine(Wait(actor, fade_out_time * 1.1f));
}

Routine ChangeActorImageNode::Fade_In(float T, Ref<Image> image) {
  if (!image) co_return;
  image->set_alpha(0);
  float t = 0;
  for (;;) {
    // The clamp yields exactly 1 once t reaches T, so an exact comparison can end the loop. With T
    // 0.5 and frames of 0.1 s the alpha goes 0, 0.2, 0.4 and on to 1. T must be above 0, which
    // Run_Node checks.
    if (!image || image->color.a == 1.f) co_return;
    image->set_alpha(std::clamp(t / T, 0.f, 1.f));
    t += engine().time().delta();
    co_await next_frame();
  }
}

Routine ChangeActorImageNode::Fade_Out(float T, Ref<Image> image) {
  if (!image) co_return;
  image->set_alpha(1);
  float t = 0;
  for (;;) {
    // Mirror of Fade_In: the loop ends on exactly 0, which is 1 minus the clamped 1.
    if (!image || image->color.a == 0.f) co_return;
    image->set_alpha(1.f - std::clamp(t / T, 0.f, 1.f));
    t += engine().time().delta();
    co_await next_frame();
  }
}

Routine ChangeActorImageNode::Wait(Ref<Actor> actor, float how_long) {
  co_await wait_seconds(how_long);
  Finish_Node();
}

void ChangeActorImageNode::snap_to_end() {
  Actor* actor = fading_.get();
  // Cleared first, so a second call, or one from a run that did not fade, does nothing. Run_Node,
  // Finish_Node and Stop_Node can therefore call this without checking for an open fade.
  fading_ = nullptr;
  if (!actor) return;
  if (Image* child = actor->fading_child_image.get()) child->game_object().set_active(false);
  if (Image* own = actor->cur_image.get()) {
    own->override_sprite = new_image;
    own->set_alpha(1);
  }
}

void ChangeActorImageNode::Finish_Node() {
  // Routines stop first, or a fade step could write a partial alpha after the snap.
  stop_all_routines();
  snap_to_end();
  Node::Finish_Node();
}

void ChangeActorImageNode::Stop_Node() {
  Node::Stop_Node();
  // A fade cut off halfway would leave the actor half transparent with the old picture still
  // showing on the child.
  snap_to_end();
}

}  // namespace cadence::story
