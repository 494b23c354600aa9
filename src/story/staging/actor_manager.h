// The register of the actors on the story screen: finds them by name, brings them on (reusing those that left),
// keeps the left, centre and right lines and works out where each actor stands, dims or brightens the cast,
// reorders and removes actors. Its lists are process-wide so nodes reach them without a reference; one component
// per story scene registers itself as the current manager and holds the two off-screen markers.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "story/staging/actor.h"

namespace cadence::story {

class ActorManager : public Component {
 public:
  static void reflect(Reflect<ActorManager>& r);

  static float space_per_actor_in_CENTER;
  static bool use_inactive_actors;
  static Ref<ActorManager> actor_manager;
  static std::vector<Ref<Actor>> actors_on_scene;
  static std::vector<Ref<Actor>> exiting_actors;
  static std::vector<Ref<Actor>> left_actors;
  static std::vector<Ref<Actor>> right_actors;
  static std::vector<Ref<Actor>> center_actors;
  static float side_width;

  Ref<GameObject> offscreen_left;
  Ref<GameObject> offscreen_right;
  // Where the actor templates are: the template of actor N is this folder + N.
  std::string actors_folder = "Actors/";

  void awake() override;
  void start() override;

  static bool Is_Actor_On_Scene(const std::string& name);
  static Actor* Get_Actor(const std::string& name);
  // Null when the actor cannot be made (no actor layer, no template): the caller reports and goes on.
  static Actor* Instantiate_Actor(const std::string& name, Actor_Positions destination, GameObject* custom_position);
  static Vec3 Closest_Side_To_Exit(const Actor& actor);
  // The whole-cast operations pass over actors that are leaving.
  static void Darken_All_Actors();
  static void Brighten_All_Actors();
  static void Darken_All_Actors_But(const Actor* speaking_actor);
  static void Bring_Actor_To_Front(Actor* actor);
  static void Bring_Actor_To_Back(Actor* actor);
  static void Remove_Actor_From_Positions_Lists(Actor* actor);
  static void Add_Actor_To(Actor* actor, Actor_Positions destination);
  static void Move_Actor_Inwards(Actor* actor);
  static void Move_Actor_Outwards(Actor* actor);
  static void Reevaluate_All_Actor_Positions();
  void Slide_Start_Position(Actor* actor, Actor_Positions destination);
  static void Remove_Actor(const std::string& name);
  // Takes the actor off the stage and deletes its save records, so a later entry starts with none.
  static void Remove_Actor(Actor* actor);
  void Print_Out_Actors_On_Sides();

  // Forgets every list (a new story scene, a load).
  static void clear_lists();
  static bool is_exiting(const Actor* actor);
  static void add_exiting(Actor* actor);
};

// Fills the story core's staging seam with the actor manager and the story audio manager.
void connect_staging_seam();

}  // namespace cadence::story
