// An actor: one character portrait on the story screen, under the interface's actor layer. It glides towards
// the place the actor manager gives it, fades in and out, slides on and off, dims and brightens, plays its
// animation states, and is put back to its first look when the manager reuses it.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"

namespace cadence::story {

enum class Actor_Positions { LEFT = 0, RIGHT = 1, CENTER = 2, CUSTOM = 3 };

class Actor : public Component {
 public:
  static void reflect(Reflect<Actor>& r);

  std::string actor_name;
  Actor_Positions position = Actor_Positions::LEFT;
  Ref<GameObject> custom_position;
  // Step of each darken and lighten tick.
  float brigthness_change = 0.05f;
  bool remove_when_out_of_sight = false;
  // Where the actor glides to, as a local position in the actor layer.
  Vec3 desired_position{};
  std::string default_animation_name;
  Ref<Image> fading_child_image;
  Ref<Image> cur_image;
  bool is_moving = false;
  Resource<Sprite> default_image;

  void awake() override;
  void start() override;
  void update() override;

  void Play_Animation(const std::string& animation_name);
  void Reset();
  void Fade_In(float over_time);
  void Fade_Out(float over_time);
  void Slide_In(Actor_Positions destination, float over_time);
  void Slide_Out(float over_time);
  // Dimming and brightening leave an actor that is on its way out alone: restarting its routines would cancel
  // the exit and strand it on the stage.
  void Darken();
  void Lighten();
  void Place_At_Position(Actor_Positions destination);

  Routine Fade_In_Routine(float over_time);
  Routine Fade_Out_Routine(float over_time);
  Routine Darken_Routine();
  Routine Lighten_Routine();

  // Fading or sliding out (in the manager's exiting list).
  bool exiting() const;
  Vec3 local_position() const;
  void set_local_position(Vec3 p);
};

}  // namespace cadence::story
