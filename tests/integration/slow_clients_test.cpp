// The backend's server against clients that hold connections without finishing them, over real loopback sockets:
// crowds of idle, half-sent and trickling connections leave room for a player; oversized bodies are refused
// without being read or kept; read deadlines close connections that never finish a request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_backend.h"

namespace cadence::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct RawAnswer {
  int status = 0;
  json body;
};

// One client connection written and read byte for byte, for what an HTTP library will not do: stop half-way,
// trickle, or keep writing while the answer comes.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(RawClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)), received_(std::move(other.received_)) {}
  RawClient(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool send(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Takes in what has arrived, waiting at most `wait_ms`; false once the server has closed the connection.
  bool take(int wait_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return true;
    char buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  // The next whole answer, if it has arrived; interim "100 Continue" answers are passed over.
  std::optional<RawAnswer> answer() {
    for (;;) {
      size_t head_end = received_.find("\r\n\r\n");
      if (head_end == std::string::npos || received_.rfind("HTTP/1.", 0) != 0) return std::nullopt;
      RawAnswer a;
      a.status = std::stoi(received_.substr(9, 3));
      std::string head = received_.substr(0, head_end);
      for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t length = 0;
      if (size_t at = head.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 17));
      if (received_.size() < head_end + 4 + length) return std::nullopt;
      a.body = json::parse(received_.substr(head_end + 4, length), nullptr, false);
      received_.erase(0, head_end + 4 + length);
      if (a.status != 100) return a;
    }
  }

  // Waits until `deadline` for the next answer.
  std::optional<RawAnswer> answer_by(Clock::time_point deadline) {
    for (;;) {
      if (auto a = answer()) return a;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !take(static_cast<int>(left))) return answer();
    }
  }

 private:
  int fd_ = -1;
  std::string received_;
};

std::string request(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& extra_headers = {}) {
  return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string sign_in_body(const std::string& custom_id) {
  return json{{"custom_id", custom_id}, {"create_account", true}}.dump();
}

// Resident memory of this process (the server runs in it), in kB.
long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class SlowClientsTest : public ::testing::Test {
 protected:
  // Both ends of every connection live in this process.
  static constexpr rlim_t kDescriptorsNeeded = 4096;

  void SetUp() override {
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    if (files.rlim_cur < kDescriptorsNeeded)
      GTEST_SKIP() << "needs " << kDescriptorsNeeded << " open files; this system allows " << files.rlim_cur;
    // Idle connections are kept open while the test runs.
    server.emplace([](backend::BackendConfig& c) { c.keep_alive_seconds = 120; });
  }

  std::optional<TestBackend> server;
};

TEST_F(SlowClientsTest, IdleHalfSentAndTricklingConnectionsLeaveRoomForASignIn) {
  const int port = server->port();
  // A thousand players' connections, each used once and left open.
  std::vector<RawClient> idle;
  for (int i = 0; i < 1000; ++i) {
    RawClient& c = idle.emplace_back(port);
    ASSERT_TRUE(c.connected() && c.send(request("GET", "/v1/health", ""))) << i;
    auto a = c.answer_by(Clock::now() + std::chrono::seconds(5));
    ASSERT_TRUE(a && a->status == 200) << i;
  }
  // Two hundred requests stopped half-way: half in the header, half in the body.
  const std::string whole = request("POST", "/v1/login/custom-id", sign_in_body("never-finished"));
  const size_t in_body = whole.find("\r\n\r\n") + 10;
  std::vector<RawClient> half_sent;
  for (int i = 0; i < 200; ++i) {
    RawClient& c = half_sent.emplace_back(port);
    ASSERT_TRUE(c.connected() && c.send(whole.substr(0, i % 2 ? 40 : in_body))) << i;
  }
  // Sixty-four senders of one byte a second, for as long as the test runs.
  std::vector<RawClient> tricklers;
  for (int i = 0; i < 64; ++i) {
    RawClient& c = tricklers.emplace_back(port);
    ASSERT_TRUE(c.connected() && c.send(whole.substr(0, 1)));
  }
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread trickle([&] {
    std::unique_lock lock(mutex);
    for (size_t next = 1; !wake.wait_for(lock, std::chrono::seconds(1), [&] { return done; }); ++next)
      for (auto& c : tricklers) c.send(whole.substr(next % whole.size(), 1));
  });

  RawClient player(port);
  ASSERT_TRUE(player.connected());
  ASSERT_TRUE(player.send(request("POST", "/v1/login/custom-id", sign_in_body("a-real-player"))));
  auto signed_in = player.answer_by(Clock::now() + std::chrono::seconds(1));
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  wake.notify_one();
  trickle.join();
  ASSERT_TRUE(signed_in) << "no answer within a second";
  EXPECT_EQ(signed_in->status, 200) << signed_in->body.dump();
  EXPECT_EQ(signed_in->body["session_ticket"].get<std::string>().size(), 64u);
  // The crowd was kept, not dropped to make room: an idle connection still answers.
  ASSERT_TRUE(idle.front().send(request("GET", "/v1/health", "")));
  auto again = idle.front().answer_by(Clock::now() + std::chrono::seconds(5));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

TEST_F(SlowClientsTest, AnAnnouncedOversizedBodyIsRefusedBeforeAnyOfItIsSent) {
  RawClient c(server->port());
  ASSERT_TRUE(c.send("POST /v1/function HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 50000000\r\n\r\n"));
  auto a = c.answer_by(Clock::now() + std::chrono::seconds(1));
  ASSERT_TRUE(a) << "no answer within a second";
  EXPECT_EQ(a->status, 413);
  EXPECT_EQ(a->body["error"]["code"], 1001);
}

TEST_F(SlowClientsTest, AChunkedBodyPastTheLimitIsRefusedWithoutTheServerGrowing) {
  RawClient c(server->port());
  const long before = resident_kb();
  ASSERT_GT(before, 0);
  ASSERT_TRUE(c.send("POST /v1/function HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"));
  // 50 MB in chunks of 64 KiB, written as fast as the server takes them, until its answer comes.
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  ::fcntl(c.fd(), F_SETFL, O_NONBLOCK);
  size_t sent = 0, chunk_at = 0;
  long peak = before;
  std::optional<RawAnswer> a;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!a && sent < 50u * 1000 * 1000 && Clock::now() < deadline) {
    pollfd p{c.fd(), POLLIN | POLLOUT, 0};
    ASSERT_GT(::poll(&p, 1, 1000), -1);
    if (p.revents & POLLIN) {
      if (!c.take(0)) break;
      a = c.answer();
    } else if (p.revents & POLLOUT) {
      ssize_t n = ::send(c.fd(), chunk.data() + chunk_at, chunk.size() - chunk_at, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      chunk_at = (chunk_at + static_cast<size_t>(n)) % chunk.size();
    }
    peak = std::max(peak, resident_kb());
  }
  ::fcntl(c.fd(), F_SETFL, 0);
  if (!a) a = c.answer_by(Clock::now() + std::chrono::seconds(2));
  ASSERT_TRUE(a) << "no answer after " << sent << " bytes";
  EXPECT_EQ(a->status, 413);
  EXPECT_EQ(a->body["error"]["code"], 1001);
  EXPECT_LT(sent, 50u * 1000 * 1000) << "the whole body was taken in before the answer";
  EXPECT_LT(peak - before, 8 * 1024) << "resident memory grew from " << before << " kB to " << peak << " kB";
  // And the server goes on serving.
  ApiCaller api(server->url());
  EXPECT_EQ(api.sign_in("after-the-flood").status, 200);
}

TEST(ReadDeadlines, AConnectionThatDoesNotFinishItsRequestInTimeIsClosed) {
  TestBackend server([](backend::BackendConfig& c) {
    c.keep_alive_seconds = 1;
    c.header_seconds = 1;
    c.body_seconds = 1;
  });
  const std::string whole = request("POST", "/v1/login/custom-id", sign_in_body("slow"));
  struct Case {
    const char* what;
    std::string sent;
    bool trickles;  // goes on sending a byte at most 200 ms apart, never silent as long as a deadline
  };
  const Case cases[] = {
      {"connected, never a byte", "", false},
      {"half a header", whole.substr(0, 30), false},
      {"the header and half the body", whole.substr(0, whole.size() - 8), false},
      {"a header trickled a byte at a time", whole.substr(0, 1), true},
  };
  // All at once, so that the deadlines run together.
  std::vector<RawClient> clients;
  for (const Case& c : cases) {
    RawClient& client = clients.emplace_back(server.port());
    ASSERT_TRUE(client.connected() && client.send(c.sent)) << c.what;
  }
  std::vector<bool> open(std::size(cases), true);
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  for (size_t next = 1; std::count(open.begin(), open.end(), true) > 0 && Clock::now() < give_up; ++next) {
    for (size_t i = 0; i < clients.size(); ++i) {
      if (!open[i]) continue;
      open[i] = clients[i].take(50);
      size_t at = cases[i].sent.size() + next;  // a byte a round: at most 200 ms apart
      if (open[i] && cases[i].trickles && at < whole.size() - 8) clients[i].send(whole.substr(at, 1));
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_FALSE(open[i]) << cases[i].what << ": still open after 10 s";
}

TEST(BoundedHandling, RequestsHeldUpInTheStoreLeaveTheServerAcceptingAndReading) {
  TestBackend server([](backend::BackendConfig& c) {
    c.threads = 2;
    c.io_threads = 1;
  });
  // Another program holds the database's write lock, so every write waits in the store.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(server.config().database.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Two sign-ins take both places to handle a request; two more, and a health check later, wait in line.
  std::vector<RawClient> held;
  for (int i = 0; i < 4; ++i) {
    RawClient& c = held.emplace_back(server.port());
    ASSERT_TRUE(c.send(request("POST", "/v1/login/custom-id", sign_in_body("held-" + std::to_string(i)))));
  }
  // Meanwhile a new connection is taken and its request read: an oversized one is refused at once.
  RawClient oversized(server.port());
  ASSERT_TRUE(oversized.send("POST /v1/function HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 50000000\r\n\r\n"));
  auto refused = oversized.answer_by(Clock::now() + std::chrono::seconds(1));
  ASSERT_TRUE(refused) << "no answer within a second";
  EXPECT_EQ(refused->status, 413);
  // Sent after that answer, so after the sign-ins were taken in: it waits for a place.
  RawClient health(server.port());
  ASSERT_TRUE(health.send(request("GET", "/v1/health", "")));
  EXPECT_FALSE(health.answer_by(Clock::now() + std::chrono::milliseconds(100))) << "handled past the limit";

  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  for (auto& c : held) {
    auto a = c.answer_by(Clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200) << a->body.dump();
  }
  auto ok = health.answer_by(Clock::now() + std::chrono::seconds(10));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
}

TEST(Pipelining, RequestsSentTogetherAreAnsweredInOrderOnOneConnection) {
  TestBackend server;
  RawClient c(server.port());
  ASSERT_TRUE(c.send(request("POST", "/v1/login/custom-id", sign_in_body("first")) + request("GET", "/v1/health", "") +
                     request("POST", "/v1/login/custom-id", "{\"custom_id\": 5}")));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  auto first = c.answer_by(deadline), second = c.answer_by(deadline), third = c.answer_by(deadline);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->status, 200);
  EXPECT_TRUE(first->body.contains("session_ticket"));
  EXPECT_EQ(second->body, json({{"ok", true}}));
  EXPECT_EQ(third->status, 400);
}

}  // namespace
}  // namespace cadence::testing
