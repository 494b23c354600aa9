// A real backend for tests: the HTTP server on a free loopback port, over a SQLite file in a private folder (or
// the PostgreSQL database the configuration names), with the game's title data, a platform secret and a clock
// the test can move. Plus a small JSON caller.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "backend/config.h"
#include "backend/server.h"

namespace cadence::testing {

inline std::filesystem::path fresh_temp_dir(const std::string& what) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::path(::testing::TempDir()) /
             (what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline constexpr const char* kTestSecret = "test-platform-secret-0123456789";

class TestBackend {
 public:
  // `tune` may change the configuration before the server starts.
  explicit TestBackend(std::function<void(backend::BackendConfig&)> tune = {}) : dir_(fresh_temp_dir("backend")) {
    config_ = backend::BackendConfig::load(std::filesystem::path(CADENCE_CONTENT_DIR) / "backend" / "backend.json");
    config_.host = "127.0.0.1";
    config_.port = 0;
    config_.threads = 8;
    config_.database = dir_ / "backend.db";
    config_.platform_secret = kTestSecret;
    config_.latest_version = "1.0.0";
    config_.keep_alive_seconds = 2;  // an idle client connection is closed after this long
    if (tune) tune(config_);
    start();
  }
  ~TestBackend() {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Stops the server and starts it again on the same database (a new port).
  void restart() {
    server_.reset();
    start();
  }
  void stop() { server_.reset(); }

  std::string url() const { return server_->url(); }
  int port() const { return server_->port(); }
  backend::BackendService& service() { return server_->service(); }
  const backend::BackendConfig& config() const { return config_; }
  // Moves the backend's clock on.
  void advance_seconds(int64_t s) { offset_ms_ += s * 1000; }

 private:
  void start() {
    auto offset = &offset_ms_;
    server_ = std::make_unique<backend::BackendServer>(backend::make_service(config_, [offset] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count() +
             offset->load();
    }));
    server_->start();
  }

  std::filesystem::path dir_;
  backend::BackendConfig config_;
  std::atomic<int64_t> offset_ms_{0};
  std::unique_ptr<backend::BackendServer> server_;
};

// Plain JSON calls to a backend, for checking what it stores and refuses.
class ApiCaller {
 public:
  explicit ApiCaller(const std::string& url) : client_(url) { client_.set_read_timeout(10, 0); }

  struct Answer {
    int status = 0;
    nlohmann::json body;
    int code() const { return body.contains("error") ? body["error"].value("code", 0) : 0; }
  };

  Answer post_raw(const std::string& path, const std::string& body, const std::string& ticket = {}) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
    auto r = client_.Post(path.c_str(), headers, body, "application/json");
    if (!r) return {};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }
  Answer post(const std::string& path, const nlohmann::json& body, const std::string& ticket = {}) {
    return post_raw(path, body.dump(), ticket);
  }
  std::string get(const std::string& path) {
    auto r = client_.Get(path.c_str());
    return r ? r->body : std::string("<no answer>");
  }

  // Signs in with a custom id (making the account) and returns the answer.
  Answer sign_in(const std::string& custom_id, bool create = true, nlohmann::json info = {{"user_read_only_data", true}}) {
    return post("/v1/login/custom-id", {{"custom_id", custom_id}, {"create_account", create}, {"info_request", info}});
  }
  Answer call_function(const std::string& ticket, const std::string& name, const nlohmann::json& argument) {
    return post("/v1/function", {{"function_name", name}, {"argument", argument}}, ticket);
  }

 private:
  httplib::Client client_;
};

// A player's record as the game sends it to "UserDataSave": `first_score` as stage 0's score, `skins` entries in
// the skin list.
inline nlohmann::json test_record(int first_score, int skins = 45) {
  nlohmann::json r;
  r["SongScoreList"] = nlohmann::json::array({first_score, 0, 0});
  r["CurrentSkin"] = 0;
  r["CurrentCharacter"] = -1;
  r["IsTutorial"] = false;
  r["SongLength"] = 0;
  r["GameVersion"] = 0;
  r["GDPRagree"] = false;
  r["SkinOpenList"] = nlohmann::json::array();
  for (int i = 0; i < skins; ++i)
    r["SkinOpenList"].push_back({{"ID", "S" + std::to_string(i)}, {"IsUnlock", false}});
  for (int c = 1; c <= 9; ++c) r["Chara0" + std::to_string(c)] = false;
  return r;
}

}  // namespace cadence::testing
