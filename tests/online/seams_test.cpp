// What the online module is handed rather than knowing: the backend provider (who runs the backend when no
// address is set, and signs the platform stand-in's codes) and the record's saver.
#include <gtest/gtest.h>

#include <vector>

#include "fake_transport.h"
#include "online/network.h"
#include "online/types.h"
#include "player/user_data.h"
#include "protocol/api.h"
#include "test_engine.h"

namespace cadence::testing {
namespace {

using namespace cadence::online;
using namespace cadence::player;

// Checks two places where the online code is handed its helpers from outside: the backend provider
// and the function that sends the player's record. The fake provider notes the folder of each
// start and answers with predictable text, so an address or a sign-in code can be traced back to
// it. Both hooks are set through static calls and stay set from one test to the next, so the code
// that sets one also has to clear or restore it. Errors and sign-in results arrive through
// callbacks, which the tests read after running a few frames.
class FakeProvider : public BackendProvider {
 public:
  struct Running : EmbeddedBackend {
    std::string url() const override { return "http://embedded.test"; }
  };
  std::unique_ptr<EmbeddedBackend> start(const EngineConfig& config) override {
    // Noted on every call, so the length of the list tells how often a backend was started, and an
    // empty list proves that none was.
    started_in.push_back(config.data_dir);
    return std::make_unique<Running>();
  }
  std::string platform_secret(const std::filesystem::path& file) override { return "secret-of-" + file.filename().string(); }
  std::string platform_code(const std::string& secret, const std::string& account, int64_t) override {
    return account + " signed with " + secret;
  }
  std::vector<std::filesystem::path> started_in;
};

// Sets a provider for one test and takes it away again.
class ProviderTest : public ::testing::Test {
 protected:
  // The members are built before this body runs and destroyed after the destructor's body, so the
  // provider is alive for the whole time its pointer is set.
  ProviderTest() { Network::set_backend_provider(&provider); }
  ~ProviderTest() override { Network::set_backend_provider(nullptr); }
  FakeProvider provider;
  TestEngine engine;
};

TEST_F(ProviderTest, WithNoAddressTheProvidersBackendIsStartedOnceInTheDataFolder) {
  EXPECT_EQ(Network::instance().backend_url(), "http://embedded.test");
  // Asked twice on purpose: the answer stays the same while the list of starts below still holds
  // one entry.
  EXPECT_EQ(Network::instance().backend_url(), "http://embedded.test");
  EXPECT_TRUE(Network::instance().embedded());
  ASSERT_EQ(provider.started_in.size(), 1u);
  EXPECT_EQ(provider.started_in[0], engine.data_dir());
  EXPECT_TRUE(engine.log().contains("online: backend running in the game at http://embedded.test"));
}

TEST_F(ProviderTest, AConfiguredAddressStartsNoBackend) {
  engine->settings().set_string("BackendUrl", "http://elsewhere.test/");
  // The slash at the end of the configured address is gone in the answer.
  EXPECT_EQ(Network::instance().backend_url(), "http://elsewhere.test");
  EXPECT_FALSE(Network::instance().embedded());
  EXPECT_TRUE(provider.started_in.empty());
}

TEST_F(ProviderTest, ThePlatformStandInSignsItsCodesThroughTheProvider) {
  engine->settings().set_string("PlatformAccount", "player@platform");
  PlatformGames& platform = Network::instance().platform();  // wakes with the account and the secret
  platform.initialize(PlatformConfig{{"profile"}, true, false});
  bool signed_in = false;
  platform.authenticate([&](bool ok) { signed_in = ok; });
  engine.run(2);
  ASSERT_TRUE(signed_in);
  // The key file's name, platform.key, becomes the secret "secret-of-platform.key", and the
  // account is put in front of it.
  EXPECT_EQ(platform.server_auth_code(), "player@platform signed with secret-of-platform.key");
}

TEST(NoProvider, WithNoAddressTheGameStaysOfflineAndSaysWhy) {
  TestEngine engine;
  // Left empty until the callback runs, so a call that never reports back is told apart from an
  // error.
  std::optional<BackendError> error;
  Network::instance().backend().call(protocol::kLoginCustomId, {{"custom_id", "x"}}, nullptr,
                                     [&](const BackendError& e) { error = e; });
  engine.run(2);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, static_cast<int>(protocol::Error::ConnectionFailed));
  EXPECT_NE(error->message.find("this build has no backend to start"), std::string::npos) << error->message;
  EXPECT_FALSE(Network::instance().embedded());
}

TEST(RecordSaver, TheAccountsRecordGoesToTheSaverAndWithoutOneTheWriteIsDroppedAndSaid) {
  TestEngine engine;
  std::vector<std::pair<std::string, nlohmann::json>> sent;
  UserDataManager::set_saver([&](const std::string& function, nlohmann::json argument) {
    // The saver writes into a local of this test, so it must be replaced before the test returns.
    sent.emplace_back(function, std::move(argument));
  });
  UserDataManager& owner = UserDataManager::Instance();
  owner.User().SongScoreList.assign(3, 7);
  owner.set_record_origin(RecordOrigin::Account);
  UserDataManager::Save();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "UserDataSave");
  EXPECT_EQ(sent[0].second, to_json_text(owner.User()));
  UserDataManager::set_saver(nullptr);
  UserDataManager::Save();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(engine.log().contains("UserDataManager: nothing sends \"UserDataSave\" to the backend; the write is dropped"));
  register_online_types();  // the game's saver again, for the tests after this one
}

}  // namespace
}  // namespace cadence::testing
