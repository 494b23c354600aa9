// A headless game run signed in against a real backend on loopback: the engine, the backend, the selection
// state, and waiting on frames until an answer has come (bounded by real time, since answers come from sockets).
#pragma once

#include <functional>
#include <optional>

#include "engine/pump.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "test_backend.h"
#include "test_engine.h"

namespace cadence::testing {

using namespace cadence::online;
using namespace cadence::player;

class OnlineTest : public ::testing::Test {
 protected:
  OnlineTest() {
    engine->settings().set_string("BackendUrl", server.url());
    chara = &engine->create_object("CharaMgr").add_component<CharaMgr>();
  }

  // The engine's pump on this test's engine: false if real seconds run out first.
  bool pump_until(const std::function<bool()>& done, double seconds = 10) {
    return cadence::pump_until(*engine, done, seconds);
  }

  // Signs in the way the title does and waits for the outcome; true on success.
  bool sign_in_as_device(bool create = true) {
    ServerManager& server_manager = ServerManager::Instance();
    engine.run(1);  // its start() configures the platform client
    int outcome = 0;
    server_manager.LoginWithDevice(create, [&] { outcome = 1; }, [&] { outcome = 2; });
    EXPECT_TRUE(pump_until([&] { return outcome != 0; }));
    return outcome == 1;
  }

  // Sends the live record with "UserDataSave" and waits for the answer; whether it was taken (nothing if no answer).
  std::optional<bool> save_record() {
    bool result = false, answered = false;
    ServerManager::Send("UserDataSave", to_json_text(UserDataManager::Instance().User()), [&](bool ok) {
      result = ok;
      answered = true;
    });
    if (!pump_until([&] { return answered; })) return std::nullopt;
    return result;
  }

  // Waits until every request sent so far has been answered: one more on the same ordered connection.
  void settle() {
    bool done = false;
    ServerManager::Instance().GetServerTime([&](bool) { done = true; });
    ASSERT_TRUE(pump_until([&] { return done; }));
  }

  // The record the backend holds for this device, as JSON (null when none).
  nlohmann::json stored_record() {
    ApiCaller api(server.url());
    auto a = api.sign_in(engine->app().device_id(), false);
    auto& data = a.body["info"]["user_read_only_data"];
    return data.contains("UserData") ? nlohmann::json::parse(data["UserData"]["value"].get<std::string>())
                                     : nlohmann::json();
  }

  TestBackend server;
  // Six empty scenes by build index: logo, title, the way into the tutorial, ..., the hub.
  TestEngine engine{CADENCE_TEST_DATA_DIR "/content"};
  CharaMgr* chara = nullptr;
};

}  // namespace cadence::testing
