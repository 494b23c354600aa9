// The backend client on canned answers: what it makes of each kind of answer and of the session, a save refused before any
// sign-in without reaching the network, and the gateway's singleton.
#include <gtest/gtest.h>

#include "fake_transport.h"
#include "online/backend_client.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "player/user_data.h"
#include "protocol/api.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

using namespace cadence::online;
using namespace cadence::player;
namespace api = cadence::protocol;

// Checks the client and the gateway above it against answers laid down in a FakeTransport,
// stepping a TestEngine by hand so that callbacks arrive in later frames. The table test makes a
// fresh engine and transport for each case, sends one sign-in call and compares the callback, the
// error and the session ticket left over. The ServerManager tests look at the layer above: a save
// without a session, and how the single instance is made and keeps its place.
TEST(BackendClient, EachKindOfAnswerBecomesASuccessOrAnErrorWithItsCode) {
  struct Case {
    const char* what;
    bool reachable;
    int status;
    std::string body;
    int code;  // 0: success
    // Left empty where the text is not compared: on success and for a failed connection.
    std::string message;
  };
  const Case cases[] = {
      {"a sign-in with its ticket", true, 200, R"({"session_ticket": "T-1", "player_id": "P"})", 0, ""},
      {"a sign-in answer whose ticket is no text", true, 200, R"({"session_ticket": 5})",
       static_cast<int>(api::Error::BadAnswer), "the sign-in answer has no ticket"},
      {"an error answer", true, 401, R"({"error": {"code": 1011, "name": "InvalidSessionTicket", "message": "m"}})",
       1011, "m"},
      {"an error status without an error body", true, 500, R"({"detail": "x"})",
       static_cast<int>(api::Error::BadAnswer), "HTTP 500 without an error body"},
      {"a page that is not the backend's JSON", true, 502, "<html>Bad gateway</html>",
       static_cast<int>(api::Error::BadAnswer), "HTTP 502: the answer is not the backend's JSON"},
      {"an error body of the wrong shape", true, 400, R"({"error": {"code": "1000", "name": 3}})",
       static_cast<int>(api::Error::BadAnswer), "HTTP 400 without an error body"},
      {"no answer at all", false, 0, "", static_cast<int>(api::Error::ConnectionFailed), ""},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    engine->settings().set_string("BackendUrl", "http://backend.test");
    FakeTransport transport;
    // Without this entry the transport has no answer for the path, which stands for a backend that
    // cannot be reached.
    if (c.reachable) transport.on(api::kLoginCustomId, c.status, c.body);
    BackendClient& client = Network::instance().backend();
    // Gives each case a ticket to lose, so the check at the end can tell a kept session from a
    // cleared one.
    client.start_session("earlier");
    bool ok = false;
    BackendError error;
    client.call(api::kLoginCustomId, {{"custom_id", "x"}}, [&](const nlohmann::json&) { ok = true; },
                [&](const BackendError& e) { error = e; });
    // Both callbacks must still be untouched here: the result may arrive only in the frames run
    // below.
    EXPECT_FALSE(ok || error.code) << c.what << ": answered in the frame it was sent";
    engine.run(2);
    ASSERT_EQ(transport.sent().size(), 1u) << c.what;
    EXPECT_EQ(transport.sent()[0].path, api::kLoginCustomId) << c.what;
    EXPECT_EQ(ok, c.code == 0) << c.what;
    EXPECT_EQ(error.code, c.code) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(error.message, c.message) << c.what;
    }
    // A failed sign-in ends the earlier session; a good one is taken in by the caller, not here.
    EXPECT_EQ(client.session_ticket(), c.code == 0 ? "earlier" : "") << c.what;
  }
}

TEST(ServerManagerOffline, ASaveBeforeAnySignInIsRefusedWithoutReachingTheNetwork) {
  TestEngine engine;
  engine->settings().set_string("BackendUrl", "http://backend.test");
  FakeTransport transport;
  // Empty until the callback runs, so a callback that never came is told apart from one that
  // reported false.
  std::optional<bool> saved;
  ServerManager::Send("UserDataSave", to_json_text(UserDataManager::Instance().User()),
                      [&](bool ok) { saved = ok; });
  engine.run(2);
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(*saved);
  EXPECT_TRUE(transport.sent().empty());
  EXPECT_TRUE(engine.log().contains("Error_Send : UserDataSave NotAuthenticated (1010): this call needs a session ticket"));
}

TEST(ServerManagerOffline, IsMadeOnFirstUseAndASecondOneRemovesItself) {
  TestEngine engine;
  ServerManager& first = ServerManager::Instance();
  EXPECT_EQ(first.game_object().name, "ServerManager");
  EXPECT_EQ(&ServerManager::Instance(), &first);
  GameObject& later = engine->create_object("Scene copy");
  later.add_component<ServerManager>();
  engine.run(1);
  // One frame is enough for the second component to take its whole game object away, while the
  // first instance stays the one handed out.
  EXPECT_EQ(engine->find("Scene copy"), nullptr);
  EXPECT_EQ(&ServerManager::Instance(), &first);
}

}  // namespace
}  // namespace cadence::testing
