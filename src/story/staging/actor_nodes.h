// The story nodes that stage the cast: bring an actor on, take one or all off, shift one along its line, move
// it to another side, flip, dim or brighten it, reorder it, play one of its animation states, and give it a new
// picture (at once or by a cross-fade through its child image).
#pragma once

#include <string>

#include "engine/engine.h"
#include "story/conversation.h"
#include "story/scene_manager.h"
#include "story/staging/actor.h"

namespace cadence::story {

// What every single-actor node shares: how its configured name becomes the actor's name.
class ActorNode : public Node {
 public:
  static void reflect(Reflect<ActorNode>& r);
  Dialogue_Source actor_name_from = Dialogue_Source::Text_From_Editor;
  // The configured name ("actor" in the scene data of the change-side and darken nodes).
  std::string actor_name;
  std::string actual_actor_name;

  // Stops the node's routines, then the common finish.
  void Finish_Node() override;

 protected:
  // Resolves the name into actual_actor_name and returns the actor on stage by it, or null.
  Actor* resolve();
  // The line for a name that is not on stage; the node then finishes.
  void report_missing(const std::string& name);
};

enum class Entrance_Type { Slide_In = 0, Fade_In = 1, None = 2 };

class EnterActorNode : public ActorNode {
 public:
  static void reflect(Reflect<EnterActorNode>& r);
  Entrance_Type entrance_type = Entrance_Type::Slide_In;
  float fade_in_time = 1;
  Actor_Positions destination = Actor_Positions::LEFT;
  Ref<GameObject> custom_position;
  void Run_Node() override;
  Routine Wait(float seconds);
};

class ExitActorNode : public ActorNode {
 public:
  static void reflect(Reflect<ExitActorNode>& r);
  bool slide_out = false;
  bool fade_out = false;
  float fade_out_time = 1;
  void Run_Node() override;
  Routine Wait(Ref<GameObject> actor);
};

class ExitAllActorsNode : public Node {
 public:
  static void reflect(Reflect<ExitAllActorsNode>& r);
  bool slide_out = false;
  bool fade_out = false;
  bool wait_for_actors_to_exit = true;
  void Run_Node() override;
  void Finish_Node() override;
  Routine Wait();
};

class MoveActorInwardsNode : public ActorNode {
 public:
  static void reflect(Reflect<MoveActorInwardsNode>& r);
  bool wait_until_actor_has_stopped = false;
  void Run_Node() override;
  Routine Wait_Until_Actor_Is_Stopped();

 protected:
  void move(bool inwards);
};

class MoveActorOutwardsNode : public MoveActorInwardsNode {
 public:
  static void reflect(Reflect<MoveActorOutwardsNode>& r);
  void Run_Node() override;
};

class ChangeSideNode : public ActorNode {
 public:
  static void reflect(Reflect<ChangeSideNode>& r);
  Actor_Positions destination = Actor_Positions::LEFT;
  void Run_Node() override;
};

// Mirrors the actor. Its save record is kept only while the actor is mirrored, and a load's replay sets the
// actor mirrored rather than toggling it, so an actor flipped twice comes back facing as it did.
class FlipActorFacingNode : public ActorNode {
 public:
  static void reflect(Reflect<FlipActorFacingNode>& r);
  void Run_Node() override;
};

class DarkenActorNode : public ActorNode {
 public:
  static void reflect(Reflect<DarkenActorNode>& r);
  void Run_Node() override;
};

class BrightenActorNode : public ActorNode {
 public:
  static void reflect(Reflect<BrightenActorNode>& r);
  void Run_Node() override;
};

class DarkenAllActorsNode : public Node {
 public:
  static void reflect(Reflect<DarkenAllActorsNode>& r);
  void Run_Node() override;
};

class BrightenAllActorsNode : public Node {
 public:
  static void reflect(Reflect<BrightenAllActorsNode>& r);
  void Run_Node() override;
};

class BringActorForwardNode : public ActorNode {
 public:
  static void reflect(Reflect<BringActorForwardNode>& r);
  void Run_Node() override;
};

class BringActorBackwardNode : public ActorNode {
 public:
  static void reflect(Reflect<BringActorBackwardNode>& r);
  void Run_Node() override;
};

class PlayActorAnimationNode : public ActorNode {
 public:
  static void reflect(Reflect<PlayActorAnimationNode>& r);
  std::string animation_name;
  void Run_Node() override;
};

// A new picture for an actor. Finishing or stopping the node during a cross-fade puts the actor at the end of
// it at once (new picture, opaque, child image hidden); a cross-fade of no length, or an actor without a child
// image, switches at once.
class ChangeActorImageNode : public ActorNode {
 public:
  static void reflect(Reflect<ChangeActorImageNode>& r);
  Resource<Sprite> new_image;
  bool fade_in_new_image = true;
  float fade_out_time = 0.4f;
  bool lighten_actor = false;
  bool bring_actor_to_front = false;

  void Run_Node() override;
  void Finish_Node() override;
  void Stop_Node() override;
  Routine Wait(Ref<Actor> actor, float how_long);
  Routine Fade_In(float over_time, Ref<Image> image);
  Routine Fade_Out(float over_time, Ref<Image> image);

 private:
  void snap_to_end();
  Ref<Actor> fading_;
};

}  // namespace cadence::story
