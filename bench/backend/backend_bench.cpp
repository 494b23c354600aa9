// Backend throughput and latency on loopback: sign-ins (with the ten info blocks the game asks for) and
// "UserDataSave" calls, from 1, 8, 64 and 1,000 concurrent clients, each with its own keep-alive connection, on
// the SQLite store and on 1, 2 and 4 processes sharing one PostgreSQL database. Flat out, each client sends its
// next request as soon as the last is answered; paced, 1,000 clients each send one every half second, as players
// do, and a request's latency counts from when it was due, so a server that falls behind cannot hide it (paced
// "server-time" calls, which write nothing, show the server without the store's disk syncs). The
// servers are the real cadence-backend program in child processes, so their CPU time can be read on its own: the
// "per_server_core" figures are requests per second of backend CPU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "postgres_server.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// CPU seconds (user + system) a process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i)
    if (i == 14 || i == 15) ticks += std::stod(f);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One or more backend processes on one store: a SQLite file (one process) or a private PostgreSQL database that
// all of them share.
class Deployment {
 public:
  Deployment(bool postgres, int processes) {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("cadence-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    json config = {{"database", "bench.db"}, {"threads", 96}};
    if (postgres) {
      std::string why;
      auto* pg = cadence::testing::PostgresServer::get(&why);
      if (!pg) {
        error_ = why;
        return;
      }
      config["storage"] = "postgres";
      config["postgres"] = pg->create_database();
      // As many connections as clients: a commit holds its connection for a disk flush, so a smaller pool
      // caps the rate at pool size / flush time.
      config["postgres_connections"] = 64;
    }
    std::ofstream(dir_ / "backend.json") << config.dump();
    for (int i = 0; i < processes; ++i) start_process();
  }
  ~Deployment() {
    for (pid_t pid : pids_) ::kill(pid, SIGTERM);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  // Empty when every process is serving.
  const std::string& error() const { return error_; }
  // The port of the process the `client`-th client talks to: clients are spread evenly.
  int port_for(int client) const { return ports_[static_cast<size_t>(client) % ports_.size()]; }
  double cpu_seconds_of_all() const {
    double total = 0;
    for (pid_t pid : pids_) total += cpu_seconds(pid);
    return total;
  }

 private:
  void start_process() {
    int port = free_port();
    pid_t pid = ::fork();
    if (pid == 0) {
      int fd = ::open((dir_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::string config = (dir_ / "backend.json").string(), port_text = std::to_string(port);
      // CADENCE_BACKEND_BIN in the environment measures another build of the server (an older one, say).
      const char* other = std::getenv("CADENCE_BACKEND_BIN");
      const char* program = other ? other : CADENCE_BACKEND_BIN;
      ::execl(program, program, "--config", config.c_str(), "--port", port_text.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    pids_.push_back(pid);
    ports_.push_back(port);
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 500; ++i) {
      if (auto r = c.Get("/v1/health"); r && r->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "a backend process did not start; see " + (dir_ / "server.log").string();
  }

  std::filesystem::path dir_;
  std::vector<pid_t> pids_;
  std::vector<int> ports_;
  std::string error_;
};

const json kAllInfo = {{"character_inventories", true}, {"character_list", true},     {"player_profile", true},
                       {"player_statistics", true},     {"title_data", true},         {"user_account_info", true},
                       {"user_data", true},             {"user_inventory", true},     {"user_read_only_data", true},
                       {"user_virtual_currency", true}};

std::string record_text(int n) {
  json r;
  r["SongScoreList"] = json::array();
  for (int i = 0; i < 37; ++i) r["SongScoreList"].push_back(i == 0 ? n : 1000 + i);
  r["CurrentSkin"] = 0;
  r["CurrentCharacter"] = 1;
  r["IsTutorial"] = true;
  r["SongLength"] = 0;
  r["GameVersion"] = 3;
  r["GDPRagree"] = false;
  r["SkinOpenList"] = json::array();
  for (int i = 0; i < 45; ++i) r["SkinOpenList"].push_back({{"ID", "Chara0" + std::to_string(i / 5 + 1) + "_" + char('A' + i % 5)}, {"IsUnlock", i % 5 == 0}});
  for (int c = 1; c <= 9; ++c) r["Chara0" + std::to_string(c)] = c <= 2;
  return r.dump();
}

// ServerTime reads the session and writes nothing: beside the two others it shows what the disk's syncs add.
enum class Op { SignIn, Save, ServerTime };

// Flat out (period zero), or each client's requests `period` apart.
void run_load(benchmark::State& state, Op op, Deployment& s, std::chrono::milliseconds period = {}) {
  if (!s.error().empty()) {
    state.SkipWithError(s.error().c_str());
    return;
  }
  const int clients = static_cast<int>(state.range(0));
  const auto duration = std::chrono::milliseconds(2500);
  static std::atomic<int> run_id{0};
  int run = run_id++;
  for (auto _ : state) {
    // From when each request was due, and (paced) from when it was sent: the two differ by how late the client
    // thread itself woke, which on a busy machine is not the server's doing.
    std::vector<std::vector<double>> latencies(clients), from_send(clients);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0}, failures{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", s.port_for(c));
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        // A crowd of clients may wait long for their first answer from a server that holds a thread per
        // connection; that wait is what is measured, not a failure.
        client.set_read_timeout(120, 0);
        std::string id = "bench-" + std::to_string(run) + "-" + std::to_string(c);
        json login = {{"custom_id", id}, {"create_account", true}, {"info_request", kAllInfo}};
        std::string login_body = login.dump();
        auto first = client.Post("/v1/login/custom-id", login_body, "application/json");
        if (!first || first->status != 200) {
          fprintf(stderr, "sign-in failed: %s\n",
                  first ? (std::to_string(first->status) + " " + first->body).c_str()
                        : httplib::to_string(first.error()).c_str());
          ++failures;
          ++ready;
          return;
        }
        httplib::Headers headers{{"X-Session-Ticket", json::parse(first->body)["session_ticket"].get<std::string>()}};
        std::string save_body = json{{"function_name", "UserDataSave"}, {"argument", record_text(c)}}.dump();
        auto& mine = latencies[c];
        mine.reserve(clients > 64 ? 10000 : 100000);
        ++ready;
        go.wait(false);  // asleep, not spinning: a thousand spinning clients would starve the server
        const auto start = Clock::now();
        const auto end = start + duration;
        // Paced clients are spread evenly over one period.
        auto due = start + period * c / clients;
        while (Clock::now() < end) {
          if (period.count() > 0) std::this_thread::sleep_until(due);
          const auto sent = Clock::now();
          auto t0 = period.count() > 0 ? due : sent;
          due += period;
          auto r = op == Op::SignIn ? client.Post("/v1/login/custom-id", login_body, "application/json")
                   : op == Op::Save ? client.Post("/v1/function", headers, save_body, "application/json")
                                    : client.Post("/v1/server-time", headers, "{}", "application/json");
          if (!r || r->status != 200) {
            if (failures++ == 0)
              fprintf(stderr, "first failure: %s\n",
                      r ? (std::to_string(r->status) + " " + r->body).c_str() : httplib::to_string(r.error()).c_str());
            continue;
          }
          const auto answered = Clock::now();
          mine.push_back(std::chrono::duration<double, std::milli>(answered - t0).count());
          if (period.count() > 0)
            from_send[c].push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
        }
      });
    }
    while (ready < clients) std::this_thread::yield();
    double cpu0 = s.cpu_seconds_of_all();
    auto t0 = Clock::now();
    go = true;
    go.notify_all();
    for (auto& t : threads) t.join();
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = s.cpu_seconds_of_all() - cpu0;
    std::vector<double> all;
    for (auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
    std::vector<double> service;
    for (auto& v : from_send) service.insert(service.end(), v.begin(), v.end());
    std::sort(service.begin(), service.end());
    if (!service.empty())
      state.counters["p99_from_send_ms"] = service[std::min(service.size() - 1, service.size() * 99 / 100)];
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))]; };
    state.SetIterationTime(wall);
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / wall;
    state.counters["per_server_core_s"] = cpu > 0 ? static_cast<double>(all.size()) / cpu : 0;
    state.counters["server_cores_busy"] = cpu / wall;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["failures"] = failures.load();
  }
}

Deployment& sqlite_backend() {
  static Deployment d(false, 1);
  return d;
}
// Each process count has its own processes on its own database, started when first measured.
Deployment& postgres_backend(int processes) {
  // The database server first, so that it is stopped after the processes that use it.
  cadence::testing::PostgresServer::get(nullptr);
  static std::map<int, std::unique_ptr<Deployment>> deployments;
  auto& d = deployments[processes];
  if (!d) d = std::make_unique<Deployment>(true, processes);
  return *d;
}

void BM_SignIn(benchmark::State& state) { run_load(state, Op::SignIn, sqlite_backend()); }
void BM_UserDataSave(benchmark::State& state) { run_load(state, Op::Save, sqlite_backend()); }
constexpr std::chrono::milliseconds kPlayerPeriod{500};
void BM_SignIn_Paced(benchmark::State& state) { run_load(state, Op::SignIn, sqlite_backend(), kPlayerPeriod); }
void BM_UserDataSave_Paced(benchmark::State& state) {
  run_load(state, Op::Save, sqlite_backend(), kPlayerPeriod);
}
void BM_ServerTime_Paced(benchmark::State& state) {
  run_load(state, Op::ServerTime, sqlite_backend(), kPlayerPeriod);
}
// Arguments: clients, backend processes on one PostgreSQL database.
void BM_SignIn_Postgres(benchmark::State& state) {
  run_load(state, Op::SignIn, postgres_backend(static_cast<int>(state.range(1))));
}
void BM_UserDataSave_Postgres(benchmark::State& state) {
  run_load(state, Op::Save, postgres_backend(static_cast<int>(state.range(1))));
}

BENCHMARK(BM_SignIn)->Arg(1)->Arg(8)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UserDataSave)->Arg(1)->Arg(8)->Arg(64)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SignIn_Paced)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_UserDataSave_Paced)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ServerTime_Paced)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SignIn_Postgres)
    ->ArgsProduct({{1, 64}, {1, 2, 4}})
    ->ArgNames({"clients", "processes"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_UserDataSave_Postgres)
    ->ArgsProduct({{1, 64}, {1, 2, 4}})
    ->ArgNames({"clients", "processes"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("durability", "SQLite WAL, synchronous=FULL (the log is synced before each answer), "
                                            "group commit, checkpoints on their own thread; PostgreSQL "
                                            "synchronous_commit=on, fsync on, over its Unix socket");
  benchmark::AddCustomContext("server_cores", "per_server_core_s and server_cores_busy count the backend "
                                              "processes only, not PostgreSQL's own");
  benchmark::AddCustomContext("database", std::filesystem::temp_directory_path().string());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
