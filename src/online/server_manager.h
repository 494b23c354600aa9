// `ServerManager`: the one gateway between the game and its backend. Signs the player in (platform account,
// else the device id), keeps what the sign-in returned (through ServerData), and offers the backend operations
// the game uses; every write of game state goes through `Send`, a call of a server-side script function.
// All operations return at once; their handlers run on the main thread in a later frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/singleton.h"
#include "online/server_data.h"

namespace cadence::online {

struct BackendError;

class ServerManager : public ServerData {
 public:
  static void reflect(Reflect<ServerManager>& r);

  // The category of a log line; accepted and not used.
  enum class NetType { None = 0, Send_Add = 1, Send = 2, Recive = 3, Recive_Err = 4 };

  static inline Singleton<ServerManager> _instance;
  // The singleton: the registered one, else one in the loaded scenes, else a new object "ServerManager".
  static ServerManager& Instance();

  CombinedInfoRequest InfoRequestParams;

  void awake() override;
  void start() override;
  void on_destroy() override;

  // Builds the combined-info flags: all ten blocks.
  void Init();

  // Signs in with the platform account when the platform signs in, else with the device id.
  void LoginWithDevice(bool createAccount, std::function<void()> success, std::function<void()> failed);
  void LoginWithPlatform(const std::string& userId, bool createAccount, std::function<void(const LoginResult&)> success,
                         std::function<void(int)> failed);
  void LinkWithPlatform(const std::string& userId, bool forceLink, std::function<void()> success,
                        std::function<void(int)> failed);
  void UnlinkWithDevice(const std::string& deviceId, std::function<void()> success, std::function<void(int)> failed);
  void GetServerTime(std::function<void(bool)> result);
  void UpdateDisplayName(const std::string& displayName, std::function<void(bool)> result);
  void GetTitleData(std::function<void(bool)> result);
  void GetCatalogItems(std::function<void(bool)> result);
  void WriteEvent(const std::string& eventName, const std::map<std::string, nlohmann::json>& body);
  // Reads the top of a leaderboard (for the operators' command; the game itself does not).
  void GetLeaderboard(const std::string& statisticName, int start, int count, std::function<void(bool)> result);
  void GetLeaderboardAroundPlayer(const std::string& statisticName, int count, std::function<void(bool)> result);

  // Runs the named server-side script function with `argument` (any value JSON can carry). `result` hears only
  // whether the call succeeded; the function's own return value is not read.
  template <class T>
  static void Send(const std::string& functionName, const T& argument, std::function<void(bool)> result) {
    send_json(functionName, nlohmann::json(argument), std::move(result));
  }

  static void NetLog(const std::string& message, NetType type = NetType::None);

 private:
  static void send_json(const std::string& function_name, nlohmann::json argument, std::function<void(bool)> result);
  // Reads a sign-in answer and, when it can be read, starts its session; null (the session ended, the reason in
  // the log) when it cannot.
  std::optional<LoginResult> take_sign_in(const nlohmann::json& answer);
  // Taking in a device or platform sign-in, in the fixed order: cache, `success`, then the selection state.
  void device_signed_in(const nlohmann::json& answer, const char* platform, const std::function<void()>& success,
                        const std::function<void()>& failed);
  bool info_built_ = false;
};

}  // namespace cadence::online
