// `ServerData`: what the backend told us about the signed-in player (sign-in state, player id, title data, user
// data blocks, display name, currencies, inventory, leaderboards, catalog, script results, server time), and
// the hand-over of a sign-in result to game state: the skin table, the song count and the player's record.
// The base of the backend client `ServerManager` and of the sample panel `BackendLoginPanel`.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/reflect.h"

namespace cadence::online {

// A user data value as the backend keeps it.
struct BackendDataRecord {
  std::string Value;
  std::string LastUpdated;
};
struct BackendItemInstance {
  std::string ItemId;
  std::string ItemInstanceId;
  std::string DisplayName;
};
struct BackendLeaderboardEntry {
  int Position = 0;
  std::string PlayerId;
  std::string DisplayName;
  int StatValue = 0;
};
struct BackendCatalogItem {
  std::string ItemId;
  std::string DisplayName;
  std::string ItemClass;
  nlohmann::json Raw;  // the item as the backend gave it
};

// The ten blocks a sign-in may ask to receive with its result.
struct CombinedInfoRequest {
  bool GetCharacterInventories = false;
  bool GetCharacterList = false;
  bool GetPlayerProfile = false;
  bool GetPlayerStatistics = false;
  bool GetTitleData = false;
  bool GetUserAccountInfo = false;
  bool GetUserData = false;
  bool GetUserInventory = false;
  bool GetUserReadOnlyData = false;
  bool GetUserVirtualCurrency = false;
  nlohmann::json to_json() const;
};

struct BackendAccountInfo {
  std::string PlayerId;
  std::optional<std::string> TitleDisplayName;  // set when the account has title information
  bool HasTitleInfo = false;
};

// What came back with a sign-in; each block is absent unless asked for (and sent).
struct CombinedInfo {
  std::optional<std::map<std::string, std::string>> TitleData;
  std::optional<std::vector<BackendItemInstance>> UserInventory;
  std::optional<std::map<std::string, BackendDataRecord>> UserReadOnlyData;
  std::optional<std::map<std::string, BackendDataRecord>> UserData;
  std::optional<BackendAccountInfo> AccountInfo;
  std::optional<std::map<std::string, int32_t>> UserVirtualCurrency;
};

struct LoginResult {
  std::string PlayerId;
  std::string SessionTicket;
  bool NewlyCreated = false;
  std::optional<CombinedInfo> InfoResultPayload;
};

// Reads a sign-in answer; null (with the reason) when it is not one. A block of the combined information that
// has the wrong shape (or a title data value that is not a text) is left out, with a line in `warnings`.
std::optional<LoginResult> parse_login_result(const nlohmann::json& answer, std::string* error = nullptr,
                                              std::vector<std::string>* warnings = nullptr);
std::vector<BackendLeaderboardEntry> parse_leaderboard(const nlohmann::json& answer);
std::vector<BackendCatalogItem> parse_catalog(const nlohmann::json& answer);

class ServerData : public Component {
 public:
  static void reflect(Reflect<ServerData>& r);

  // --- Read access
  bool IsLogin() const { return _isLogin; }
  const std::optional<std::string>& PlayerId() const { return _playerId; }
  std::optional<std::map<std::string, std::string>>& TitleData() { return TitleData_; }
  std::optional<std::map<std::string, BackendDataRecord>>& UserReadOnlyData() { return UserReadOnlyData_; }
  std::optional<std::map<std::string, BackendDataRecord>>& UserPlayerData() { return UserPlayerData_; }
  const std::optional<std::string>& DisplayName() const { return _displayName; }
  const std::optional<std::map<std::string, int32_t>>& VirtualCurrency() const { return _virtualCurrency; }
  const std::optional<std::vector<BackendItemInstance>>& Inventory() const { return _inventory; }
  const std::optional<std::vector<BackendLeaderboardEntry>>& Leaderboard() const { return _leaderboard; }
  const std::optional<std::vector<BackendLeaderboardEntry>>& LeaderboardAround() const { return _leaderboardAround; }
  const std::optional<std::vector<BackendCatalogItem>>& CatalogItems() const { return _catalogItems; }
  const std::optional<std::map<std::string, std::string>>& FuntionResultData() const { return _funtionResultData; }
  // Server time now: the last answer plus the whole seconds of real time since it came.
  int64_t UnixTimeStamp() const;
  std::chrono::sys_seconds ServerDateTime() const;

  // --- Result handlers
  void ResultSignInSuccess(const LoginResult& result);
  void ResultSingInFailed(const std::string& error_report);
  // `server_time_unix` is the server's time in seconds since 1970.
  void ResultServerTimeSuccess(int64_t server_time_unix);
  void ResultGetInventory(std::vector<BackendItemInstance> inventory, std::map<std::string, int32_t> currency);
  void ResultGetUserReadonlyData(std::map<std::string, BackendDataRecord> data);
  void ResultUpdateDisplayName(const std::string& name);
  void ResultGetTitleData(std::map<std::string, std::string> data);
  void ResultGetLeaderboard(std::vector<BackendLeaderboardEntry> list);
  void ResultGetLeaderboardAroundPlayer(std::vector<BackendLeaderboardEntry> list);
  void ResultGetCatalogItems(std::vector<BackendCatalogItem> list);
  void ResultVirtualCurrencySuccess(const std::string& code, int32_t balance);
  void ResultDeletePlayer();
  void ResultCloudScript(const std::string& function_name, const std::string& text);

 protected:
  // Sets every cached block to absent; the script results and the time stay.
  void clear_cache();

  bool _isLogin = false;
  std::optional<std::string> _playerId;
  std::optional<std::map<std::string, std::string>> TitleData_;
  std::optional<std::map<std::string, BackendDataRecord>> UserReadOnlyData_;
  std::optional<std::map<std::string, BackendDataRecord>> UserPlayerData_;
  std::optional<std::string> _displayName;
  std::optional<std::map<std::string, int32_t>> _virtualCurrency = std::map<std::string, int32_t>{};
  std::optional<std::vector<BackendItemInstance>> _inventory;
  std::optional<std::vector<BackendLeaderboardEntry>> _leaderboard;
  std::optional<std::vector<BackendLeaderboardEntry>> _leaderboardAround;
  std::optional<std::vector<BackendCatalogItem>> _catalogItems;
  std::optional<std::map<std::string, std::string>> _funtionResultData;
  int32_t _serverTimeSecond = 0;
  float _recvServerTimeSecond = 0;
  const std::chrono::sys_seconds _serverDateTime{};  // the epoch, 1970-01-01 00:00:00
};

}  // namespace cadence::online
