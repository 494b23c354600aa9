#include "stage/score_upload.h"

#include "engine/engine.h"
#include "player/user_data.h"

namespace cadence::stage {

using player::UserDataManager;

nlohmann::ordered_json to_json(const UpdateRankModel& m) {
  nlohmann::ordered_json j;
  j["LeaderName"] = m.LeaderName;
  j["Value"] = m.Value;
  return j;
}

std::map<std::string, std::string> leaderboard_argument(int current) {
  const auto& scores = UserDataManager::Instance().User().SongScoreList;
  UpdateRankModel model{"Song_" + std::to_string(current),
                        current >= 0 && static_cast<size_t>(current) < scores.size() ? scores[current] : 0};
  return {{"Data", to_json(model).dump()}};
}

void send_stage_score(int current) {
  if (current < 0) {
    engine().log().warning("UpdateLeaderBoard: no stage " + std::to_string(current) + "; the score is not sent");
    return;
  }
  // The outcome is not looked at: failures are already in the log.
  UserDataManager::send("UpdateLeaderBoard", nlohmann::json(leaderboard_argument(current)));
}

void store_stage_score(int stage, int32_t score) {
  if (stage < 0) {
    engine().log().warning("SongScoreList: no stage " + std::to_string(stage) + "; the score is not kept");
    return;
  }
  auto& scores = UserDataManager::Instance().User().SongScoreList;
  // A stage past the end of the list (a song count below the stages in play) still keeps its score.
  if (static_cast<size_t>(stage) >= scores.size()) scores.resize(static_cast<size_t>(stage) + 1, 0);
  scores[stage] = score;
  UserDataManager::Save();
}

}  // namespace cadence::stage
