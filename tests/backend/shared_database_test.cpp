// Several backend processes on one PostgreSQL database: a ticket or a platform code is the same thing to all
// of them, racing sign-ins of one new account make one account, an acknowledged save survives its process
// being killed, and a database restart costs the requests in flight a clean error, not the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "at_once.h"
#include "backend/platform_code.h"
#include "backend/postgres_store.h"
#include "server_process.h"
#include "test_backend.h"
#include "test_postgres.h"

namespace cadence::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs real backend processes against one PostgreSQL database and checks that what one of them
// acknowledges holds for the others, through races, a kill and a database restart. The fixture
// writes one config file that its processes share, and they log to one file, which is searched for
// the password at the end. Tests start processes through the fixture, drive them with client
// threads that note what was sent and acknowledged, join the threads, and then compare those notes
// with the stored records. The schema race alone opens stores directly, inside the test process.
int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Backend processes sharing one fresh database.
class SharedDatabase : public ::testing::Test {
 protected:
  // When the skip leaves this early, pg_ is still null, which is how TearDown knows there is
  // nothing to check or remove.
  void SetUp() override {
    CADENCE_SKIP_WITHOUT_POSTGRES(StoreKind::Postgres);
    pg_ = TestPostgres::get(nullptr);
    dir_ = fresh_temp_dir("shared-db");
    config_ = dir_ / "backend.json";
    // The private server trusts its socket and ignores the password, which is here to be looked for in the log.
    std::ofstream(dir_ / "pg-password") << kPassword << "\n";
    // Fewer connections than threads, 8 to 32, so that requests arriving together may have to
    // share connections.
    std::ofstream(config_) << json{{"storage", "postgres"},
                                   {"postgres", pg_->create_database()},
                                   {"postgres_password_file", "pg-password"},
                                   {"postgres_connections", 8},
                                   {"threads", 32},
                                   {"platform_secret", kTestSecret}}
                                  .dump();
  }
  void TearDown() override {
    if (!pg_) return;  // skipped: no PostgreSQL
    // Destroys the process handles before the log is read and its directory removed.
    processes_.clear();
    std::ifstream in(dir_ / "server.log");
    std::string log((std::istreambuf_iterator<char>(in)), {});
    // Without this check an empty or missing log would pass the password search below.
    EXPECT_NE(log.find("listening"), std::string::npos) << "the log is not where it was looked for";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the database password is in the log";
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Starts `count` more processes at once; their addresses, once all answer.
  std::vector<std::string> start_processes(int count) {
    std::vector<int> ports;
    // Launches the whole batch before waiting for any of it, so that the processes overlap while
    // they open the database. Waiting inside this loop would start them one after another.
    for (int i = 0; i < count; ++i) {
      ports.push_back(free_loopback_port());
      processes_.push_back(std::make_unique<ServerProcess>(config_, ports.back(), dir_ / "server.log"));
    }
    std::vector<std::string> urls;
    for (size_t i = 0; i < ports.size(); ++i) {
      // The new processes are the last ones in processes_. With two already running and one more
      // started, the index is 3 - 1 + 0 = 2.
      EXPECT_TRUE(processes_[processes_.size() - ports.size() + i]->wait_ready(ports[i]))
          << "a backend did not start; see " << dir_ / "server.log";
      urls.push_back("http://127.0.0.1:" + std::to_string(ports[i]));
    }
    return urls;
  }
  std::string start_process() { return start_processes(1)[0]; }
  ServerProcess& process(size_t i) { return *processes_.at(i); }
  std::string stored_record(const std::string& url, const std::string& custom_id) {
    ApiCaller api(url);
    auto s = api.sign_in(custom_id, false);
    EXPECT_EQ(s.status, 200) << s.body.dump();
    return s.body["info"]["user_read_only_data"]["UserData"].value("value", "<none>");
  }

  static constexpr const char* kPassword = "pg-password-7f3a9c";
  TestPostgres* pg_ = nullptr;
  std::filesystem::path dir_, config_;
  std::vector<std::unique_ptr<ServerProcess>> processes_;
};

TEST(SharedDatabaseFirstStart, ProcessesOpeningAnEmptyDatabaseTogetherMakeOneSchema) {
  CADENCE_SKIP_WITHOUT_POSTGRES(StoreKind::Postgres);
  TestPostgres* pg = TestPostgres::get(nullptr);
  // The race exists only while the schema is missing, so each round needs a new database.
  for (int round = 0; round < 6; ++round) {
    std::string database = pg->create_database();
    auto outcomes = run_at_once(4, [&] {
      try {
        backend::PostgresStore store({database, "", 2});
        store.set_display_name("nobody", "x");  // a write through the schema
        return std::string("opened");
      } catch (const std::exception& e) {
        // Returns the error as text, so that a failed opening appears in the comparison below
        // instead of escaping from its thread.
        return std::string(e.what());
      }
    });
    for (const auto& o : outcomes) EXPECT_EQ(o, "opened") << "round " << round;
  }
}

TEST_F(SharedDatabase, TicketsAndPlatformCodesMeanTheSameOnEveryProcess) {
  // Started together on the empty database, as a deployment starts them.
  auto urls = start_processes(4);
  std::string a = urls[0], b = urls[3];
  ApiCaller on_a(a), on_b(b);

  auto signed_in = on_a.sign_in("device-1");
  std::string ticket = signed_in.body["session_ticket"];
  std::string record = test_record(42).dump();
  auto saved = on_b.call_function(ticket, "UserDataSave", record);
  EXPECT_EQ(saved.status, 200) << "a ticket from one process is refused by the other: " << saved.body.dump();
  EXPECT_EQ(stored_record(a, "device-1"), record);

  auto platform = [](ApiCaller& api, const std::string& code) {
    return api.post("/v1/login/platform", {{"auth_code", code}, {"create_account", true}, {"title_id", "CADENCE"}});
  };
  std::string code = backend::make_platform_code(kTestSecret, "gamer@platform", unix_now());
  EXPECT_EQ(platform(on_a, code).status, 200);
  auto again = platform(on_b, code);
  EXPECT_EQ(again.status, 401);
  EXPECT_EQ(again.code(), 1021) << "a platform code used on one process signed in on the other";

  // Racing through both processes at once: one fresh code signs in once, one new device makes one account.
  std::string raced_code = backend::make_platform_code(kTestSecret, "racer@platform", unix_now());
  constexpr int kRacers = 16;
  std::vector<int> code_status(kRacers);
  std::vector<std::string> player(kRacers);
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i)
    racers.emplace_back([&, i] {
      // Odd racers go to one process and even ones to the other, eight each. Every thread writes
      // its own element of the two vectors, so they need no lock.
      ApiCaller api(i % 2 ? a : b);
      code_status[i] = platform(api, raced_code).status;
      player[i] = api.sign_in("new-device").body.value("player_id", "<refused>");
    });
  for (auto& t : racers) t.join();
  EXPECT_EQ(std::count(code_status.begin(), code_status.end(), 200), 1);
  EXPECT_EQ(std::count(code_status.begin(), code_status.end(), 401), kRacers - 1);
  EXPECT_EQ(std::set<std::string>(player.begin(), player.end()).size(), 1u) << player[0];
  // Sixteen refusals would also leave a single value in the set, so the shared value must be a
  // real player id.
  EXPECT_NE(player[0], "<refused>");
}

TEST_F(SharedDatabase, AcknowledgedSavesSurviveOneProcessKilledDuringABurst) {
  // A braced list is evaluated from left to right, so urls[0] belongs to process(0), the one
  // killed below.
  std::string urls[] = {start_process(), start_process()};
  constexpr int kClients = 8;
  std::vector<std::string> tickets(kClients);
  for (int i = 0; i < kClients; ++i) {
    ApiCaller api(urls[i % 2]);
    tickets[i] = api.sign_in("client-" + std::to_string(i)).body.value("session_ticket", "");
    ASSERT_FALSE(tickets[i].empty());
  }
  // sent is raised before a request and acked after its 200, so the stored number must lie between
  // them. A client cut off with sent 57 and acked 56 may find either one, since the save can be
  // committed without its answer arriving.
  std::vector<std::atomic<int>> acked(kClients), sent(kClients);
  std::vector<std::atomic<bool>> refused(kClients);
  std::atomic<int> total_acked{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      // Even clients save through the process that gets killed, odd ones through the one that lives on.
      ApiCaller api(urls[i % 2]);
      auto until = std::chrono::steady_clock::now() + 20s;
      for (int n = 1; n <= 800 && std::chrono::steady_clock::now() < until; ++n) {
        sent[i] = n;
        if (api.call_function(tickets[i], "UserDataSave", test_record(n, 0).dump()).status != 200) {
          refused[i] = true;
          return;
        }
        acked[i] = n;
        ++total_acked;
      }
    });
  // Kills in the middle of the burst: at 400 acknowledged saves in total, even a client that made
  // nearly all of them still has about half of its 800 to send. The deadline keeps a slow run from
  // waiting forever.
  for (auto until = std::chrono::steady_clock::now() + 15s;
       total_acked < 400 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  // SIGKILL cannot be caught, so the process gets no chance to write out anything it still held in
  // memory.
  process(0).kill(SIGKILL);
  for (auto& t : clients) t.join();
  ASSERT_GE(total_acked.load(), 400);

  // A process started after the burst has no memory of these saves, so its answers must come from
  // the database.
  std::string fresh = start_process();
  for (int i = 0; i < kClients; ++i) {
    json stored = json::parse(stored_record(fresh, "client-" + std::to_string(i)), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << "client " << i << " has no record";
    int n = stored["SongScoreList"][0];
    EXPECT_GE(n, acked[i].load()) << "client " << i << " lost an acknowledged save";
    EXPECT_LE(n, sent[i].load()) << "client " << i;
  }
  // The surviving process's clients went on undisturbed.
  for (int i = 1; i < kClients; i += 2) EXPECT_FALSE(refused[i]) << "client " << i;
  EXPECT_TRUE(refused[0]) << "the killed process went on answering";
}

TEST_F(SharedDatabase, ADatabaseRestartFailsTheRequestsInFlightCleanlyAndServiceResumes) {
  std::string url = start_process();
  constexpr int kClients = 4;
  std::vector<std::string> tickets(kClients);
  for (int i = 0; i < kClients; ++i)
    tickets[i] = ApiCaller(url).sign_in("client-" + std::to_string(i)).body.value("session_ticket", "");
  // down is set before the stop and never cleared, so refusals while connections recover still
  // count as expected. back is set after the start, so successes from before the outage do not
  // count as recovery.
  std::atomic<bool> stop{false}, down{false}, back{false};
  std::atomic<int> refused{0}, after_restart{0}, other{0};
  std::vector<std::atomic<int>> acked(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      ApiCaller api(url);
      // The number rises even after a refusal, so a refused save is not sent again and later saves
      // carry higher numbers.
      for (int n = 1; !stop; ++n) {
        auto a = api.call_function(tickets[i], "UserDataSave", test_record(n, 0).dump());
        if (a.status == 200) {
          acked[i] = n;
          if (back) ++after_restart;
        } else if (a.status == 503 && a.code() == 1500) {
          if (down) ++refused;
          else ++other;  // a refusal before the database went down would be a fault
        } else {
          ++other;
        }
      }
    });
  std::this_thread::sleep_for(300ms);
  // Set before stopping the server; the other way round, an early refusal could be counted under
  // other and fail the test.
  down = true;
  ASSERT_TRUE(pg_->stop());
  // Longer than the store's retries of a lost connection (1.5 s), which ride out a shorter outage unseen.
  std::this_thread::sleep_for(3s);
  ASSERT_TRUE(pg_->start());
  back = true;
  // Waits for 200 successes across the four clients, or 10 seconds, before ending the load.
  for (auto until = std::chrono::steady_clock::now() + 10s;
       after_restart < 200 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  stop = true;
  for (auto& t : clients) t.join();
  EXPECT_GT(refused.load(), 0) << "no request met the database being down";
  EXPECT_GE(after_restart.load(), 200) << "the process did not go back to serving";
  EXPECT_EQ(other.load(), 0) << "answers other than success or StorageFailed";
  for (int i = 0; i < kClients; ++i) {
    json stored = json::parse(stored_record(url, "client-" + std::to_string(i)), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    // Equality, unlike the range after a kill: this process lives on and its clients wait for
    // their answers, so the last acknowledged number should be the stored one.
    EXPECT_EQ(stored["SongScoreList"][0], acked[i].load()) << "client " << i;
  }
}

}  // namespace
}  // namespace cadence::testing
