// The story core reaches the cast and the sound desk through its seam; this fills it in.
#include "story/staging_seam.h"

#include "story/staging/actor_manager.h"

namespace cadence::story {

void connect_staging_seam() {
  auto& seam = StagingSeam::get();
  seam.exiting_actor_count = [] {
    int n = 0;
    for (auto& a : ActorManager::exiting_actors)
      if (a) ++n;
    return n;
  };
  seam.light_speaker = [](const std::string& name, bool darken_others, bool bring_to_front) {
    Actor* speaker = ActorManager::Get_Actor(name);
    if (!speaker) return;
    speaker->Lighten();
    if (darken_others) ActorManager::Darken_All_Actors_But(speaker);
    if (bring_to_front) ActorManager::Bring_Actor_To_Front(speaker);
  };
}

}  // namespace cadence::story
