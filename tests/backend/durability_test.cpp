// An acknowledged save survives the server process being killed outright: several clients save as fast as they
// can, the server gets SIGKILL in the middle of the burst, and after a restart on the same database every
// client's stored record is at least as new as the last save the server had acknowledged to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "server_process.h"
#include "test_backend.h"

namespace cadence::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(Durability, AcknowledgedSavesSurviveAKillDuringABurst) {
  auto dir = fresh_temp_dir("durability");
  auto config = dir / "backend.json";
  std::ofstream(config) << json{{"database", "players.db"}, {"threads", 32}}.dump();
  int port = free_loopback_port();
  auto server = std::make_unique<ServerProcess>(config, port, dir / "server.log");
  ASSERT_TRUE(server->wait_ready(port));

  constexpr int kClients = 8;
  std::vector<std::string> tickets(kClients);
  for (int i = 0; i < kClients; ++i) {
    ApiCaller api("http://127.0.0.1:" + std::to_string(port));
    tickets[i] = api.sign_in("client-" + std::to_string(i)).body["session_ticket"];
    ASSERT_FALSE(tickets[i].empty());
  }
  std::vector<std::atomic<int>> acked(kClients), sent(kClients);
  std::atomic<int> total_acked{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      ApiCaller api("http://127.0.0.1:" + std::to_string(port));
      auto until = std::chrono::steady_clock::now() + 20s;
      for (int n = 1; n <= 20000 && std::chrono::steady_clock::now() < until; ++n) {
        sent[i] = n;
        auto a = api.call_function(tickets[i], "UserDataSave", test_record(n, 0).dump());
        if (a.status != 200) return;  // the server is gone
        acked[i] = n;
        ++total_acked;
      }
    });
  }
  // Kill in the middle of the burst, with every client's next save on the wire.
  for (auto until = std::chrono::steady_clock::now() + 15s;
       total_acked < 400 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  server->kill(SIGKILL);
  for (auto& t : clients) t.join();
  ASSERT_GE(total_acked.load(), 400);

  server = std::make_unique<ServerProcess>(config, port, dir / "server.log");
  ASSERT_TRUE(server->wait_ready(port));
  ApiCaller api("http://127.0.0.1:" + std::to_string(port));
  for (int i = 0; i < kClients; ++i) {
    auto s = api.sign_in("client-" + std::to_string(i), false);
    ASSERT_EQ(s.status, 200);
    json stored = json::parse(s.body["info"]["user_read_only_data"]["UserData"]["value"].get<std::string>());
    int n = stored["SongScoreList"][0];
    EXPECT_GE(n, acked[i].load()) << "client " << i << " lost an acknowledged save";
    EXPECT_LE(n, sent[i].load()) << "client " << i;
  }
  server.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cadence::testing
