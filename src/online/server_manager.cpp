/*
 * Sends the game's requests to the backend, stores the answers through the ServerData base and
 * then tells the caller. A request is a call on Network's BackendClient with a path, a JSON body
 * and two closures, one for the answer and one for an error. The closures can run after the method
 * has returned and the manager is gone, so those that need it hold a Ref and look it up again.
 * Both sign-in methods meet in take_sign_in, which opens or drops the session. start() has to
 * configure the platform before a sign-in can carry a platform code.
 */
#include "online/server_manager.h"

#include "protocol/api.h"
#include "engine/engine.h"
#include "online/network.h"
#include "player/chara_mgr.h"

namespace cadence::online {

using player::CharaMgr;

using nlohmann::json;
namespace api = protocol;

void ServerManager::reflect(Reflect<ServerManager>& r) { r.name("ServerManager").base<ServerData>(); }

ServerManager& ServerManager::Instance() { return _instance.find_or_create("ServerManager"); }

void ServerManager::awake() {
  // A second instance must leave here, before its object is marked to survive scene loads.
  if (!_instance.claim(*this, SecondInstance::DestroyAtEndOfFrame)) return;
  // The one that stays keeps its object for the whole run, whichever way it became the singleton.
  engine().scenes().dont_destroy_on_load(game_object());
}

void ServerManager::start() {
  PlatformGames& platform = Network::instance().platform();
  // The true asks for server authorisation codes. Without it PlatformGames::server_auth_code
  // returns "" even for a signed-in account, and LoginWithDevice would send an empty code.
  platform.initialize(PlatformConfig{{"profile"}, true, false});
  platform.set_debug_log(true);
  platform.activate();
}

void ServerManager::on_destroy() { _instance.release(*this); }

// Needs no instance, so closures can log after the manager is gone. The type is not used: errors
// sent through here are also logged at info level.
void ServerManager::NetLog(const std::string& message, NetType) { engine().log().info(message); }

// Asks for all ten blocks. The flags are set once, so changes made to InfoRequestParams after the
// first sign-in call are not overwritten by the next one.
void ServerManager::Init() {
  if (info_built_) return;
  InfoRequestParams = CombinedInfoRequest{true, true, true, true, true, true, true, true, true, true};
  info_built_ = true;
}

// Keeps the session in step with the answer: a readable one starts a session with its ticket, an
// unreadable one drops the session held so far. It does not touch the ServerData cache; the
// callers do that.
std::optional<LoginResult> ServerManager::take_sign_in(const json& answer) {
  std::string why;
  std::vector<std::string> warnings;
  auto result = parse_login_result(answer, &why, &warnings);
  for (const std::string& w : warnings) engine().log().warning(w);
  BackendClient& backend = Network::instance().backend();
  if (!result) {
    NetLog("Login Error : " + why, NetType::Recive_Err);
    backend.forget_session();
    return std::nullopt;
  }
  // value() may be called here because a result proves the answer is a JSON object. A missing
  // ticket is passed on as "".
  backend.start_session(answer.value("session_ticket", std::string()));
  return result;
}

// The cache is filled before success runs, so the callback can read the player's data. CharaMgr
// gets the identity and LoadingEnd after it, so the callback must not count on those yet.
void ServerManager::device_signed_in(const json& answer, const char* platform, const std::function<void()>& success,
                                     const std::function<void()>& failed) {
  auto result = take_sign_in(answer);
  if (!result) {
    if (failed) failed();
    return;
  }
  NetLog("Login Success : " + result->PlayerId, NetType::Recive);
  ResultSignInSuccess(*result);
  if (success) success();
  if (CharaMgr* chara = CharaMgr::instance.get()) {
    chara->UserId = result->PlayerId;
    chara->UserPlatform = platform;
    chara->LoadingEnd = true;
  } else {
    engine().log().warning("CharaMgr: no selection state in the scenes; the sign-in identity is not kept");
  }
}

// Works in two stages: the platform's verdict comes in a later frame, and only then is the request
// built and sent. If the manager is gone by the time of the verdict or of a successful answer,
// neither callback runs; a backend error still reaches failed.
void ServerManager::LoginWithDevice(bool createAccount, std::function<void()> success, std::function<void()> failed) {
  Init();
  NetLog("LoginWithDevice : start", NetType::Send);
  Network& net = Network::instance();
  Ref<ServerManager> self = this;
  net.platform().authenticate([self, createAccount, success = std::move(success), failed = std::move(failed)](bool ok) {
    ServerManager* me = self.get();
    if (!me) return;
    Network& net = Network::instance();
    json body;
    // Both point to constants and not to local strings, so the answer closure can carry the
    // platform pointer past the end of this one.
    const char* path;
    const char* platform;
    // PlatformGames sets its signed-in state just before calling this closure, so server_auth_code
    // can sign here. The code includes the current time, which is why it is made when the request
    // is built and not kept from earlier.
    if (ok) {
      // A platform account always asks for the account to be made, whatever the caller said.
      body = {{"title_id", net.backend().title_id},
              {"auth_code", net.platform().server_auth_code()},
              {"create_account", true},
              {"info_request", me->InfoRequestParams.to_json()}};
      path = api::kLoginPlatform;
      platform = "GooglePlay";
      NetLog("LoginWithPlatformAccount : send", NetType::Send);
    } else {
      std::string device = engine().app().device_id();
      if (device.empty()) {
        // Signing in with an id that is not kept would make a new player on every start.
        NetLog("LoginWithCustomID : no device id: " + engine().app().device_id_problem(), NetType::Recive_Err);
        // Drops any earlier session, so that later calls are not made in its name after this
        // sign-in failed.
        net.backend().forget_session();
        if (failed) failed();
        return;
      }
      body = {{"title_id", net.backend().title_id},
              {"custom_id", device},
              {"create_account", createAccount},
              {"info_request", me->InfoRequestParams.to_json()}};
      path = api::kLoginCustomId;
      platform = "Guest";
      // The device id is what signs a guest in: it stays out of the log, like any password would.
      NetLog("LoginWithCustomID : send", NetType::Send);
    }
    // success and failed are copied into the closures because this closure is const and because
    // failed is needed on both paths.
    net.backend().call(
        path, std::move(body),
        [self, platform, success, failed](const json& answer) {
          if (ServerManager* me = self.get()) me->device_signed_in(answer, platform, success, failed);
        },
        [failed](const BackendError& e) {
          NetLog(e.report(), NetType::Recive_Err);
          if (failed) failed();
        });
  });
}

// Signs in with userId as a custom id, on the same path as a guest device, and does not ask
// PlatformGames. Unlike LoginWithDevice, a failure here also clears the cached player data and the
// signed-in flag, and failed receives an error code.
void ServerManager::LoginWithPlatform(const std::string& userId, bool createAccount,
                                      std::function<void(const LoginResult&)> success, std::function<void(int)> failed) {
  Init();
  NetLog("LoginWithPlatform : send", NetType::Send);  // the id signs in: not logged
  Network& net = Network::instance();
  Ref<ServerManager> self = this;
  // The state is reset before failed runs, so the callback already sees the player as signed out.
  // The callback runs even if the manager no longer exists.
  auto fail = [self, failed](const BackendError& e) {
    NetLog(e.report(), NetType::Recive_Err);
    if (ServerManager* me = self.get()) me->ResultSingInFailed(e.report());
    if (failed) failed(e.code);
  };
  net.backend().call(
      api::kLoginCustomId,
      {{"title_id", net.backend().title_id},
       {"custom_id", userId},
       {"create_account", createAccount},
       {"info_request", InfoRequestParams.to_json()}},
      [self, success, failed](const json& answer) {
        ServerManager* me = self.get();
        if (!me) return;
        auto result = me->take_sign_in(answer);
        // The request itself went through, so there is no BackendError to report. take_sign_in has
        // already dropped the session; this clears the cache and gives the caller BadAnswer as the
        // code.
        if (!result) {
          me->ResultSingInFailed("the sign-in answer cannot be read");
          if (failed) failed(static_cast<int>(api::Error::BadAnswer));
          return;
        }
        NetLog("LoginWithPlatform Success : " + result->PlayerId, NetType::Recive);
        me->ResultSignInSuccess(*result);
        if (success) success(*result);
      },
      fail);
}

// Touches neither the cache nor the session, so its closures hold no Ref to the manager. The
// request names no player: it carries just the id to link and the force flag.
void ServerManager::LinkWithPlatform(const std::string& userId, bool forceLink, std::function<void()> success,
                                     std::function<void(int)> failed) {
  NetLog("LinkCustomID : send", NetType::Send);
  Network::instance().backend().call(
      api::kLinkCustomId, {{"custom_id", userId}, {"force_link", forceLink}},
      [success](const json&) {
        NetLog("LinkCustomID Success", NetType::Recive);
        if (success) success();
      },
      [failed](const BackendError& e) {
        NetLog(e.report(), NetType::Recive_Err);
        if (failed) failed(e.code);
      });
}

// The counterpart of LinkWithPlatform, with the same handling of callbacks. The id to unlink comes
// from the caller and is not read from the device here.
void ServerManager::UnlinkWithDevice(const std::string& deviceId, std::function<void()> success,
                                     std::function<void(int)> failed) {
  NetLog("UnlinkCustomID : send", NetType::Send);
  Network::instance().backend().call(
      api::kUnlinkCustomId, {{"custom_id", deviceId}},
      [success](const json&) {
        NetLog("UnlinkCustomID Success", NetType::Recive);
        if (success) success();
      },
      [failed](const BackendError& e) {
        NetLog(e.report(), NetType::Recive_Err);
        if (failed) failed(e.code);
      });
}

void ServerManager::GetServerTime(std::function<void(bool)> result) {
  NetLog("GetTime", NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kServerTime, json::object(),
      [self, result](const json& answer) {
        // The answer is in milliseconds and the cache holds whole seconds: 5999 becomes 5. An
        // answer without "unix_ms" sets the time to 0.
        if (ServerManager* me = self.get()) me->ResultServerTimeSuccess(answer.value("unix_ms", int64_t{0}) / 1000);
        NetLog("Success_GetTime : " + answer.value("time", std::string()), NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog("Error_GetTime : " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

void ServerManager::UpdateDisplayName(const std::string& displayName, std::function<void(bool)> result) {
  NetLog("UpdateDisplayName : " + displayName, NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kDisplayName, {{"display_name", displayName}},
      [self, result](const json& answer) {
        // The name cached is the one the backend answers with, not the one asked for, so a name
        // changed on the way is shown as stored. If the answer has none, "" is cached.
        std::string name = answer.value("display_name", std::string());
        if (ServerManager* me = self.get()) me->ResultUpdateDisplayName(name);
        NetLog("Success_UpdateDisplayName : " + name, NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog("Error_UpdateDisplayName : " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

void ServerManager::GetTitleData(std::function<void(bool)> result) {
  NetLog("GetTitleData", NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kTitleData, json::object(),
      [self, result](const json& answer) {
        std::map<std::string, std::string> data;
        // The copy has to be a named variable: items() refers to the object it is called on, and a
        // temporary from value() would be gone before the loop ran.
        const json fields = answer.value("data", json::object());
        // Values that are not text are left out without a warning, unlike at sign-in. The new map
        // replaces the cached one but is not applied to the skin table or song count.
        for (auto& [k, v] : fields.items())
          if (v.is_string()) data[k] = v.get<std::string>();
        if (ServerManager* me = self.get()) me->ResultGetTitleData(std::move(data));
        NetLog("Success_GetTitleData : " + answer.dump(), NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog(e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

// The result callback gets true for any answer that parses, even one with no items, so an empty
// catalog has to be checked in CatalogItems. It is called after the cache is updated.
void ServerManager::GetCatalogItems(std::function<void(bool)> result) {
  NetLog("GetCatalogItems", NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kCatalog, json::object(),
      [self, result](const json& answer) {
        if (ServerManager* me = self.get()) me->ResultGetCatalogItems(parse_catalog(answer));
        NetLog("GetCatalogItems : " + answer.dump(), NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog("GetCatalogItems Error : " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

// There is no callback: the outcome is seen in the log and nowhere else, so a caller cannot wait
// for the event or retry it. An empty body map is sent as an empty object.
void ServerManager::WriteEvent(const std::string& eventName, const std::map<std::string, json>& body) {
  NetLog("WriteEvent Send : " + eventName, NetType::Send);
  Network::instance().backend().call(
      api::kEvent, {{"event_name", eventName}, {"body", json(body)}},
      [](const json& answer) { NetLog("WriteEvent : " + answer.dump(), NetType::Recive); },
      [](const BackendError& e) { NetLog("WriteEvent : " + e.report(), NetType::Recive_Err); });
}

// start and count are sent as given, with no range check here. Each answer replaces the cached
// list, so asking for places 0 to 9 and then 10 to 19 leaves just the second page in the cache.
void ServerManager::GetLeaderboard(const std::string& statisticName, int start, int count,
                                   std::function<void(bool)> result) {
  NetLog("GetLeaderboard : " + statisticName, NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kLeaderboard, {{"statistic_name", statisticName}, {"start_position", start}, {"max_count", count}},
      [self, result](const json& answer) {
        if (ServerManager* me = self.get()) me->ResultGetLeaderboard(parse_leaderboard(answer));
        NetLog("GetLeaderboard : " + answer.dump(), NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog("GetLeaderboard Error : " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

// Kept in a list of its own, so this and GetLeaderboard do not overwrite each other. There is no
// start position to give, and the player is not named in the request.
void ServerManager::GetLeaderboardAroundPlayer(const std::string& statisticName, int count,
                                               std::function<void(bool)> result) {
  NetLog("GetLeaderboardAroundPlayer : " + statisticName, NetType::Send);
  Ref<ServerManager> self = this;
  Network::instance().backend().call(
      api::kLeaderboardAround, {{"statistic_name", statisticName}, {"max_count", count}},
      [self, result](const json& answer) {
        if (ServerManager* me = self.get()) me->ResultGetLeaderboardAroundPlayer(parse_leaderboard(answer));
        NetLog("GetLeaderboardAroundPlayer : " + answer.dump(), NetType::Recive);
        if (result) result(true);
      },
      [result](const BackendError& e) {
        NetLog("GetLeaderboardAroundPlayer Error : " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

// Reports whether the call succeeded but does not read what the function returned, and nothing is
// stored in the script results. The name is captured by value because the caller's string may be
// gone when the answer comes.
void ServerManager::send_json(const std::string& function_name, json argument, std::function<void(bool)> result) {
  NetLog("Send : " + function_name, NetType::Send);
  Network::instance().backend().call(
      api::kFunction, {{"function_name", function_name}, {"argument", std::move(argument)}, {"generate_events", false}},
      [function_name, result](const json&) {
        NetLog("Success_Send : " + function_name, NetType::Recive);
        if (result) result(true);
      },
      [function_name, result](const BackendError& e) {
        NetLog("Error_Send : " + function_name + " " + e.report(), NetType::Recive_Err);
        if (result) result(false);
      });
}

}  // namespace cadence::online
