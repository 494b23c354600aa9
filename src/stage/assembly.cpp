/*
 * Picks one entry by number from a list filled in by the scene and brings it into play. The two
 * level components do so in `awake` with the stage number from CharaMgr, one by creating a
 * template, the other by activating an object; the player component waits for `start` and reads
 * its number from the user record. A number without a usable entry is logged as an error and
 * nothing is created or shown.
 */
#include "stage/assembly.h"

#include <fmt/format.h>

#include "player/user_data.h"
#include "player/chara_mgr.h"

namespace cadence::stage {

using player::CharaMgr;
using player::UserDataManager;

namespace {
// Falls back to stage 0 when there is no CharaMgr instance.
int chosen_stage() {
  CharaMgr* m = CharaMgr::instance.get();
  return m ? m->ChooseStage : 0;
}
}  // namespace

void StageSpwan::reflect(Reflect<StageSpwan>& r) { r.name("StageSpwan").field("stagePrefabs", &StageSpwan::stagePrefabs); }

void StageSpwan::awake() {
  int stage = chosen_stage();
  // With three prefabs, stages 0 to 2 pass; an empty entry is refused like a number out of range.
  if (stage < 0 || static_cast<size_t>(stage) >= stagePrefabs.size() || !stagePrefabs[stage]) {
    engine().log().error(fmt::format("There is no level for stage {} ({} levels)", stage, stagePrefabs.size()),
                         game_object().path());
    return;
  }
  engine().instantiate(*stagePrefabs[stage]);
}

void SongEnable::reflect(Reflect<SongEnable>& r) { r.name("SongEnable").field("stagePrefabs", &SongEnable::stagePrefabs); }

void SongEnable::awake() {
  int stage = chosen_stage();
  if (stage < 0 || static_cast<size_t>(stage) >= stagePrefabs.size() || !stagePrefabs[stage]) {
    engine().log().error(fmt::format("There is no level for stage {} ({} levels)", stage, stagePrefabs.size()),
                         game_object().path());
    return;
  }
  stagePrefabs[stage]->set_active(true);
}

void ReSpwan::reflect(Reflect<ReSpwan>& r) { r.name("ReSpwan").field("charPrefabs", &ReSpwan::charPrefabs); }

void ReSpwan::start() {
  int character = static_cast<int>(UserDataManager::Instance().User().CurrentCharacter);
  // No character chosen yet (the tutorial comes first): run with the first one rather than with nobody.
  if (character < 0) {
    engine().log().warning("No current character; the first character runs", game_object());
    character = 0;
  }
  if (static_cast<size_t>(character) >= charPrefabs.size() || !charPrefabs[character]) {
    engine().log().error(fmt::format("There is no player for character {}", character), game_object());
    return;
  }
  GameObject* p = engine().instantiate(*charPrefabs[character], transform().position(), Quat{});
  player = p;
}

}  // namespace cadence::stage
