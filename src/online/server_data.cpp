/*
 * Turns the backend's JSON answers into plain structs and keeps what they say about the signed-in
 * player. Sign-in takes two steps: parse_login_result reads the answer without touching any state,
 * then ResultSignInSuccess copies its blocks into the cache and hands the skin table, song count
 * and stored record to the UserDataManager singleton. The handlers after it change the cache or
 * the server time and leave game state alone. Server time is kept as a pair, the last answer and
 * the local clock reading when it came, from which UnixTimeStamp works out the present.
 */
#include "online/server_data.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "engine/engine.h"
#include "player/user_data.h"

namespace cadence::online {

using player::UserDataManager;
using player::RecordOrigin;
using player::UserData;
using player::user_data_from_json;
using player::gacha_model_from_json;

using nlohmann::json;

// Sends all ten flags, true or false. The names of the blocks are the ones parse_login_result
// looks up under "info"; it reads six of them, so character_inventories, character_list,
// player_profile and player_statistics have no effect on the result even when they are sent back.
json CombinedInfoRequest::to_json() const {
  return {{"character_inventories", GetCharacterInventories},
          {"character_list", GetCharacterList},
          {"player_profile", GetPlayerProfile},
          {"player_statistics", GetPlayerStatistics},
          {"title_data", GetTitleData},
          {"user_account_info", GetUserAccountInfo},
          {"user_data", GetUserData},
          {"user_inventory", GetUserInventory},
          {"user_read_only_data", GetUserReadOnlyData},
          {"user_virtual_currency", GetUserVirtualCurrency}};
}

namespace {

// A missing key, a null or a number all give "" instead of an error, and so does a j that is not
// an object, because find then returns end(). Callers cannot tell an absent field from an empty
// one.
std::string text_or_empty(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The first bad record throws, so a caller gets the whole map or nothing; a missing "last_updated"
// is tolerated and becomes "". An empty object gives an empty map, which is not the same as an
// absent block: ResultSignInSuccess takes it as an account with no stored record.
std::map<std::string, BackendDataRecord> data_records(const json& j) {
  std::map<std::string, BackendDataRecord> out;
  if (!j.is_object()) throw std::runtime_error("it is not an object");
  for (auto& [key, record] : j.items()) {
    // The order of these tests matters: j is const, and operator[] on a const JSON object must not
    // be given a key that is not there.
    if (!record.is_object() || !record.contains("value") || !record["value"].is_string())
      throw std::runtime_error("\"" + key + "\" has no text value");
    out[key] = BackendDataRecord{record["value"].get<std::string>(), text_or_empty(record, "last_updated")};
  }
  return out;
}

}  // namespace

// The player id is the one field an answer cannot do without. Everything else falls back to a
// default or is left absent, so a damaged extra block does not cost the player the sign-in.
std::optional<LoginResult> parse_login_result(const json& answer, std::string* error,
                                              std::vector<std::string>* warnings) {
  if (!answer.is_object() || !answer.contains("player_id") || !answer["player_id"].is_string()) {
    if (error) *error = "the answer has no player id";
    return std::nullopt;
  }
  auto warn = [&](std::string text) {
    if (warnings) warnings->push_back("sign-in answer: " + std::move(text));
  };
  LoginResult r;
  r.PlayerId = answer["player_id"].get<std::string>();
  r.SessionTicket = text_or_empty(answer, "session_ticket");
  if (auto n = answer.find("newly_created"); n != answer.end() && n->is_boolean()) r.NewlyCreated = n->get<bool>();
  auto it = answer.find("info");
  // An answer without "info" is still a sign-in. InfoResultPayload stays empty, and
  // ResultSignInSuccess then stores the player id and leaves the cached blocks and the player's
  // record as they were.
  if (it == answer.end() || it->is_null()) return r;
  if (!it->is_object()) {
    warn("\"info\" is not an object; skipped");
    return r;
  }
  const json& info = *it;
  CombinedInfo c;
  // Each block stands alone: one of the wrong shape is skipped as a missing one would be, and the rest is read.
  auto block = [&](const char* name, auto&& read) {
    auto b = info.find(name);
    if (b == info.end() || b->is_null()) return;
    // Each reader builds its value in full before assigning it to c, so a throw halfway leaves
    // that field absent, not half filled.
    try {
      read(*b);
    } catch (const std::exception& e) {
      warn(std::string("the block \"") + name + "\" is skipped: " + e.what());
    }
  };
  block("title_data", [&](const json& t) {
    if (!t.is_object()) throw std::runtime_error("it is not an object");
    std::map<std::string, std::string> data;
    // Here a bad value costs its own entry and no more, unlike the inventory and currency blocks,
    // where one bad entry drops the whole block.
    for (auto& [k, v] : t.items()) {
      if (v.is_string()) data[k] = v.get<std::string>();
      else warn("title data \"" + k + "\" is not a text; skipped");
    }
    c.TitleData = std::move(data);
  });
  block("user_inventory", [&](const json& t) {
    if (!t.is_array()) throw std::runtime_error("it is not a list");
    std::vector<BackendItemInstance> items;
    for (auto& item : t) {
      if (!item.is_object()) throw std::runtime_error("an item is not an object");
      items.push_back({text_or_empty(item, "item_id"), text_or_empty(item, "item_instance_id"),
                       text_or_empty(item, "display_name")});
    }
    c.UserInventory = std::move(items);
  });
  block("user_read_only_data", [&](const json& t) { c.UserReadOnlyData = data_records(t); });
  block("user_data", [&](const json& t) { c.UserData = data_records(t); });
  block("user_account_info", [&](const json& t) {
    if (!t.is_object()) throw std::runtime_error("it is not an object");
    BackendAccountInfo a;
    a.PlayerId = text_or_empty(t, "player_id");
    // HasTitleInfo is set even when the name is missing or null. That lets ResultSignInSuccess
    // tell an account with no name, which clears the cached one, from an answer without title
    // information, which keeps it.
    if (auto ti = t.find("title_info"); ti != t.end() && ti->is_object()) {
      a.HasTitleInfo = true;
      if (auto n = ti->find("display_name"); n != ti->end() && n->is_string()) a.TitleDisplayName = n->get<std::string>();
    }
    c.AccountInfo = std::move(a);
  });
  block("user_virtual_currency", [&](const json& t) {
    if (!t.is_object()) throw std::runtime_error("it is not an object");
    std::map<std::string, int32_t> money;
    for (auto& [k, v] : t.items()) {
      // The range is checked before the narrowing get: 2147483647 passes, 2147483648 is refused,
      // and so is 3.0, which JSON holds as a floating-point number.
      if (!v.is_number_integer() || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("\"" + k + "\" is not a 32-bit whole number");
      money[k] = v.get<int32_t>();
    }
    c.UserVirtualCurrency = std::move(money);
  });
  r.InfoResultPayload = std::move(c);
  return r;
}

// No "leaderboard" key gives an empty list. An entry without "position" or "value" gets 0 there,
// and the backend's order is kept.
std::vector<BackendLeaderboardEntry> parse_leaderboard(const json& answer) {
  std::vector<BackendLeaderboardEntry> out;
  for (auto& e : answer.value("leaderboard", json::array()))
    out.push_back({e.value("position", 0), text_or_empty(e, "player_id"), text_or_empty(e, "display_name"),
                   e.value("value", 0)});
  return out;
}

// The keys are spelled as in the catalog itself, unlike the snake_case of the other answers. The
// whole entry goes into Raw, so fields not picked out here stay available.
std::vector<BackendCatalogItem> parse_catalog(const json& answer) {
  std::vector<BackendCatalogItem> out;
  for (auto& e : answer.value("catalog", json::array()))
    out.push_back({text_or_empty(e, "ItemId"), text_or_empty(e, "DisplayName"), text_or_empty(e, "ItemClass"), e});
  return out;
}

// --- ServerData -----------------------------------------------------------------------------------------------------

void ServerData::reflect(Reflect<ServerData>& r) { r.name("ServerData"); }

// With an answer of 1000 received at 12.5 s, a call at 15.2 s gives 1000 + 2 = 1002. Before the
// first answer both stored values are 0, so the result is just the seconds since startup.
int64_t ServerData::UnixTimeStamp() const {
  double elapsed = engine().time().realtime_since_startup() - static_cast<double>(_recvServerTimeSecond);
  return static_cast<int64_t>(_serverTimeSecond) + static_cast<int64_t>(elapsed);  // truncated toward zero
}

std::chrono::sys_seconds ServerData::ServerDateTime() const {
  return _serverDateTime + std::chrono::seconds(UnixTimeStamp());
}

// Title data is applied before the player's record because Init builds a fresh record from the
// skin table and song count set there. Blocks absent from the answer keep their earlier cached
// value.
void ServerData::ResultSignInSuccess(const LoginResult& result) {
  Log& log = engine().log();
  log.info("로그인 성공 데이터 읽기 시작");
  _playerId = result.PlayerId;
  if (result.InfoResultPayload) {
    const CombinedInfo& info = *result.InfoResultPayload;
    UserDataManager& owner = UserDataManager::Instance();
    if (info.TitleData) {
      log.info("타이틀 데이터 읽기 성공");
      TitleData_ = *info.TitleData;
      // A title without a readable skin table or song count keeps what the game had, so the fresh record made
      // below is still usable (an empty or earlier skin list, the default or earlier song count).
      if (auto it = info.TitleData->find("GachaSkinTable"); it != info.TitleData->end()) {
        std::string why;
        if (auto model = gacha_model_from_json(it->second, &why)) owner.GachaModel = std::move(model);
        else log.warning("GachaSkinTable: " + why);
      } else {
        log.warning("GachaSkinTable: missing from the title data");
      }
      if (auto it = info.TitleData->find("SongLength"); it != info.TitleData->end()) {
        int32_t n = 0;
        const std::string& s = it->second;
        // from_chars must use up the whole text: "120" is taken, while "12a", " 12", "" and a
        // number too large for 32 bits are refused. The n >= 0 test then turns away "-1".
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc() && p == s.data() + s.size() && n >= 0) owner.SongLength = n;
        else log.warning("SongLength: not a whole number: " + s);
      } else {
        log.warning("SongLength: missing from the title data");
      }
    } else {
      log.info("타이틀 데이터 없음");
    }
    if (info.UserInventory) _inventory = *info.UserInventory;
    if (info.UserReadOnlyData) {
      log.info("읽기전용 데이터 읽기 시작");
      UserReadOnlyData_ = *info.UserReadOnlyData;
      if (auto it = info.UserReadOnlyData->find("UserData"); it != info.UserReadOnlyData->end()) {
        log.info("읽기전용 데이터 읽기 성공");
        std::string why;
        if (auto record = user_data_from_json(it->second.Value, &why)) {
          owner.SetUserData(std::move(*record));
        } else {
          // The stored text may be all the player has: it stays on the backend untouched, and this run plays on
          // a fresh record that is never saved over it.
          log.error("UserData: the stored record cannot be read (" + why +
                    "); it is kept on the backend as it is, and this run's progress is not saved over it");
          owner.Init();
          owner.set_record_origin(RecordOrigin::Unreadable);
        }
      } else {
        log.info("읽기전용 데이터 없음, 초기화");
        owner.Init();
        owner.set_record_origin(RecordOrigin::Account);  // a new account: this fresh record is its first
      }
    } else {
      // Whether the account has a stored record is unknown, so the fresh one must not replace it.
      owner.Init();
    }
    if (info.UserData) UserPlayerData_ = *info.UserData;
    if (info.AccountInfo && info.AccountInfo->HasTitleInfo) _displayName = info.AccountInfo->TitleDisplayName;
    if (info.UserVirtualCurrency) _virtualCurrency = *info.UserVirtualCurrency;
  }
  _isLogin = true;
}

// Currencies become absent here, not the empty map they start as, so code that adds to them has to
// create the map first. _isLogin is left to the caller.
void ServerData::clear_cache() {
  _playerId.reset();
  TitleData_.reset();
  UserReadOnlyData_.reset();
  UserPlayerData_.reset();
  _displayName.reset();
  _virtualCurrency.reset();
  _inventory.reset();
  _leaderboard.reset();
  _leaderboardAround.reset();
  _catalogItems.reset();
}

void ServerData::ResultSingInFailed(const std::string&) {
  clear_cache();
  _isLogin = false;
}

// The two values belong together: UnixTimeStamp measures elapsed time from the clock reading taken
// here, so neither may be updated alone.
void ServerData::ResultServerTimeSuccess(int64_t server_time_unix) {
  _recvServerTimeSecond = static_cast<float>(engine().time().realtime_since_startup());
  _serverTimeSecond = static_cast<int32_t>(server_time_unix);
}

void ServerData::ResultGetInventory(std::vector<BackendItemInstance> inventory, std::map<std::string, int32_t> currency) {
  _inventory = std::move(inventory);
  _virtualCurrency = std::move(currency);
}

// Replaces the cached blocks only. A "UserData" record in them is not passed on to
// UserDataManager, as it would be at sign-in.
void ServerData::ResultGetUserReadonlyData(std::map<std::string, BackendDataRecord> data) {
  UserReadOnlyData_ = std::move(data);
}

void ServerData::ResultUpdateDisplayName(const std::string& name) { _displayName = name; }

void ServerData::ResultGetTitleData(std::map<std::string, std::string> data) { TitleData_ = std::move(data); }

void ServerData::ResultGetLeaderboard(std::vector<BackendLeaderboardEntry> list) { _leaderboard = std::move(list); }

void ServerData::ResultGetLeaderboardAroundPlayer(std::vector<BackendLeaderboardEntry> list) {
  _leaderboardAround = std::move(list);
}

void ServerData::ResultGetCatalogItems(std::vector<BackendCatalogItem> list) { _catalogItems = std::move(list); }

// The balance is the new total, not a change to add. Other currencies keep theirs, and the map is
// created again if clear_cache removed it.
void ServerData::ResultVirtualCurrencySuccess(const std::string& code, int32_t balance) {
  if (!_virtualCurrency) _virtualCurrency.emplace();
  (*_virtualCurrency)[code] = balance;
}

void ServerData::ResultDeletePlayer() { clear_cache(); }

// Results are kept by function name, so a later result of the same function replaces the earlier
// one. They also outlive clear_cache.
void ServerData::ResultCloudScript(const std::string& function_name, const std::string& text) {
  if (!_funtionResultData) _funtionResultData.emplace();
  (*_funtionResultData)[function_name] = text;
}

}  // namespace cadence::online
