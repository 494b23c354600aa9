#include "online/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "online/sign_in.h"
#include "online/version_check.h"
#include "player/user_data.h"

namespace cadence::online {

void register_online_types() {
  auto m = TypeRegistry::global().module("online");
  m.add<Network>();
  m.add<ServerData>();
  m.add<ServerManager>();
  m.add<SocialManager>();
  m.add<StartBtn>();
  m.add<UserId>();
  m.add<GameUpdate>();
  m.add<VersionCheck>();
  m.add<GameVer>();
  // Every write of the player's data is a script call on the backend; nobody looks at the outcome.
  player::UserDataManager::set_saver([](const std::string& function_name, nlohmann::json argument) {
    ServerManager::Send(function_name, argument, nullptr);
  });
}

}  // namespace cadence::online
