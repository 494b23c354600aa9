// Fuzzes the game's reading of backend answers. The first byte picks the answer: a sign-in answer (with
// its info blocks), the stored record's JSON, the skin table, or a leaderboard or catalog page; the rest
// is its text. An answer refused leaves the cache as it was; one taken hands over a record that writes
// back as it reads, and a song count only when it is a whole number.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "online/server_data.h"
#include "player/user_data.h"
#include "online/version_check.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;
using namespace cadence;
using namespace cadence::online;
using namespace cadence::player;
using nlohmann::json;

namespace {

struct Game {
  Game() {
    engine = std::make_unique<Engine>(EngineConfig{CADENCE_CONTENT_DIR, data.path(), 1});
    engine->log().set_stderr_silenced(true);
    cache = &engine->create_object("cache").add_component<ServerData>();
  }
  ScratchFolder data{"answers"};  // before the engine, so removed after it
  std::unique_ptr<Engine> engine;
  ServerData* cache = nullptr;
};

Game& game() {
  static Game g;
  return g;
}

// What the cache and the record's owner hold, as one text to compare.
std::string snapshot(ServerData& cache) {
  UserDataManager& owner = UserDataManager::Instance();
  json s;
  s["login"] = cache.IsLogin();
  s["player"] = cache.PlayerId().value_or("<none>");
  s["title"] = cache.TitleData() ? json(*cache.TitleData()) : json("<none>");
  s["read_only"] = cache.UserReadOnlyData() ? json(cache.UserReadOnlyData()->size()) : json("<none>");
  s["name"] = cache.DisplayName().value_or("<none>");
  s["songs"] = owner.SongLength;
  s["skins"] = owner.GachaModel ? json(owner.GachaModel->Datas.size()) : json("<none>");
  s["record"] = owner.has_user() ? json(to_json_text(owner.User())) : json("<none>");
  s["origin"] = static_cast<int>(owner.record_origin());
  return s.dump();
}

// A record read writes back to a text that reads back the same.
void check_round_trip(const UserData& record) {
  const std::string text = to_json_text(record);
  std::string why;
  auto again = user_data_from_json(text, &why);
  if (!again || to_json_text(*again) != text) std::abort();
}

void sign_in_answer(const std::string& text) {
  Game& g = game();
  json answer = json::parse(text, nullptr, false);
  if (answer.is_discarded()) return;  // the client refuses what is not JSON before reading it
  const std::string before = snapshot(*g.cache);
  std::string why;
  std::vector<std::string> warnings;
  auto result = parse_login_result(answer, &why, &warnings);
  if (!result) {
    if (why.empty() || snapshot(*g.cache) != before) std::abort();
    return;
  }
  UserDataManager& owner = UserDataManager::Instance();
  const int32_t songs_before = owner.SongLength;
  g.cache->ResultSignInSuccess(*result);
  if (!g.cache->IsLogin() || *g.cache->PlayerId() != result->PlayerId) std::abort();
  if (!result->InfoResultPayload) return;
  const CombinedInfo& info = *result->InfoResultPayload;
  if (info.TitleData) {
    auto it = info.TitleData->find("SongLength");
    int32_t n = -1;
    bool whole = false;
    if (it != info.TitleData->end()) {
      auto [p, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), n);
      // The client takes counts up to 1000, far above any build's songs.
      whole = ec == std::errc() && p == it->second.data() + it->second.size() && n >= 0 && n <= 1000;
    }
    if (owner.SongLength != (whole ? n : songs_before)) std::abort();
  }
  if (owner.has_user()) {
    check_round_trip(owner.User());
    // The live record is padded to the song count and never left shorter.
    if (owner.User().SongScoreList.size() < static_cast<size_t>(owner.SongLength))
      std::abort();
  }
  // Back to a blank cache for the next input, as a sign-out does.
  g.cache->ResultSingInFailed("fuzz");
  owner.SetUser(UserData{});
  owner.set_record_origin(RecordOrigin::Local);
}

void stored_record(const std::string& text, int build_version) {
  std::string why;
  auto record = user_data_from_json(text, &why);
  if (!record) {
    if (why.empty()) std::abort();
    return;
  }
  check_round_trip(*record);
  migrate_record(*record, build_version);
  check_round_trip(*record);
}

void skin_table(const std::string& text) {
  std::string why;
  auto model = gacha_model_from_json(text, &why);
  if (!model && why.empty()) std::abort();
}

void pages(const std::string& text) {
  json answer = json::parse(text, nullptr, false);
  if (answer.is_discarded()) return;
  parse_leaderboard(answer);
  parse_catalog(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: sign_in_answer(text); break;
    case 1: stored_record(text, data[0] / 4 % 5); break;
    case 2: skin_table(text); break;
    case 3: pages(text); break;
  }
  return 0;
}
