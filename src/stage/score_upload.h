// The song-end score store and upload: the run's score becomes the stage's stored score in the player's record,
// the record is saved, and the score goes to the stage's leaderboard through the "UpdateLeaderBoard" script.
// `MusicStarter` (the stage's music trigger) calls these at the tail of its "End" contact.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace cadence::stage {

// One song score as it travels to the backend.
struct UpdateRankModel {
  std::string LeaderName;  // "Song_" and the stage number
  int32_t Value = 0;
};
nlohmann::ordered_json to_json(const UpdateRankModel& model);

// The script argument for stage `current`: {"Data": the JSON text of its UpdateRankModel}, the score read back
// from the record.
std::map<std::string, std::string> leaderboard_argument(int current);

// Sends the stored score of stage `current` to its leaderboard; the outcome is not looked at. A negative stage
// has no board and is not sent. The body of `MusicStarter.UpdateScore`.
void send_stage_score(int current);

// The end of a song, first half: `stage`'s stored score becomes `score` (also when lower) and the record is
// saved. `MusicStarter` then sends the score with its UpdateScore, in the same frame.
void store_stage_score(int stage, int32_t score);

}  // namespace cadence::stage
