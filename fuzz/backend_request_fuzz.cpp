// Fuzzes the backend's request handling without a socket, on a SQLite store emptied before each input (one
// database per process: opening a new file per input made the run ten times slower). An input
// is a run of requests separated by the byte 0x1e; each is a line "<path> <ticket>" and the body after
// it. The ticket "$" is the session of the latest sign-in answered, "-" none, anything else is sent as
// written; "$CODE" in a body is a good platform code. Every request gets an answer; on a healthy store
// none is an internal or storage failure, and a record a player saves is the one their next sign-in
// brings back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "backend/config.h"
#include "backend/platform_code.h"
#include "backend/server.h"
#include "backend/sqlite_store.h"

namespace fs = std::filesystem;
using namespace cadence::backend;
using nlohmann::json;

namespace {

constexpr int64_t kStartMs = 1'767'225'600'000;  // 2026-01-01
constexpr char kSecret[] = "fuzz-platform-secret";

const BackendConfig& base_config() {
  static const BackendConfig config = [] {
    BackendConfig c = BackendConfig::load(fs::path(CADENCE_CONTENT_DIR) / "backend" / "backend.json");
    c.platform_secret = kSecret;
    return c;
  }();
  return config;
}

fs::path database_file() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("cadence-fuzz-backend-" + std::to_string(::getpid()) + ".db");
}

void remove_database(const fs::path& db) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(db.string() + suffix, ec);
}

// The process's one database, and a connection of the target's own that empties it between inputs.
class SharedDatabase {
 public:
  SharedDatabase() : file_(database_file()) {
    remove_database(file_);
    store_ = std::make_unique<SqliteStore>(file_);
    if (sqlite3_open(file_.c_str(), &clear_) != SQLITE_OK) std::abort();
    sqlite3_busy_timeout(clear_, 5000);  // a checkpoint of the store's may hold the file a moment
  }
  ~SharedDatabase() {
    sqlite3_close(clear_);
    store_.reset();
    remove_database(file_);
  }
  // Every row of every table gone, children before the players they name; the schema stays.
  void clear() {
    static const char kClear[] =
        "BEGIN; DELETE FROM events; DELETE FROM scores; DELETE FROM read_only_data; DELETE FROM sessions; "
        "DELETE FROM used_codes; DELETE FROM identities; DELETE FROM players; COMMIT;";
    if (sqlite3_exec(clear_, kClear, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  Store& store() { return *store_; }

 private:
  fs::path file_;
  std::unique_ptr<SqliteStore> store_;
  sqlite3* clear_ = nullptr;
};

SharedDatabase& database() {
  static SharedDatabase db;
  return db;
}

// A fresh service per input over the shared store: everything the service keeps is new, the store is empty.
class StoreView final : public Store {
 public:
  explicit StoreView(Store& s) : s_(s) {}
  SignIn sign_in(IdentityKind kind, const std::string& external_id, bool create, const std::string& new_player_id,
                 const NewSession& session, int64_t now, std::optional<unsigned> summary_parts,
                 const std::optional<std::string>& code_nonce, int64_t code_expires_at) override {
    return s_.sign_in(kind, external_id, create, new_player_id, session, now, summary_parts, code_nonce,
                      code_expires_at);
  }
  SessionState session(const std::string& ticket_hash, int64_t now, std::string* player_id) override {
    return s_.session(ticket_hash, now, player_id);
  }
  std::optional<Player> player(const std::string& player_id) override { return s_.player(player_id); }
  std::optional<PlayerSummary> summary(const std::string& player_id, unsigned parts) override {
    return s_.summary(player_id, parts);
  }
  std::vector<std::string> identities(const std::string& player_id, IdentityKind kind) override {
    return s_.identities(player_id, kind);
  }
  LinkOutcome link(const std::string& player_id, IdentityKind kind, const std::string& external_id,
                   bool force) override {
    return s_.link(player_id, kind, external_id, force);
  }
  bool unlink(const std::string& player_id, IdentityKind kind, const std::string& external_id) override {
    return s_.unlink(player_id, kind, external_id);
  }
  void set_display_name(const std::string& player_id, const std::string& name) override {
    s_.set_display_name(player_id, name);
  }
  std::map<std::string, DataEntry> read_only_data(const std::string& player_id) override {
    return s_.read_only_data(player_id);
  }
  void set_read_only_data(const std::string& player_id, const std::string& key, const std::string& value,
                          int64_t now) override {
    s_.set_read_only_data(player_id, key, value, now);
  }
  void submit_score(const std::string& player_id, const std::string& statistic, int64_t value,
                    int64_t now_ms) override {
    s_.submit_score(player_id, statistic, value, now_ms);
  }
  std::vector<Statistic> statistics(const std::string& player_id) override { return s_.statistics(player_id); }
  std::vector<LeaderboardEntry> leaderboard(const std::string& statistic, int start, int count) override {
    return s_.leaderboard(statistic, start, count);
  }
  std::vector<LeaderboardEntry> leaderboard_around(const std::string& statistic, const std::string& player_id,
                                                   int count) override {
    return s_.leaderboard_around(statistic, player_id, count);
  }
  std::string write_event(const std::string& player_id, const std::string& name, const std::string& body,
                          int64_t now) override {
    return s_.write_event(player_id, name, body, now);
  }
  void purge_expired(int64_t now) override { s_.purge_expired(now); }

 private:
  Store& s_;
};

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const BackendConfig& config = base_config();
  SharedDatabase& db = database();
  db.clear();
  int64_t now = kStartMs;
  {
    BackendService service(config, std::make_unique<StoreView>(db.store()), [&now] { return now++; });
    std::string ticket;                                  // the latest sign-in's session
    std::map<std::string, std::string> player_of;        // session ticket -> player
    std::map<std::string, std::string> saved_record;     // player -> the record text they saved last
    size_t from = 0;
    for (int request = 0; from <= input.size() && request < 64; ++request) {
      size_t end = input.find('\x1e', from);
      if (end == std::string_view::npos) end = input.size();
      std::string_view part = input.substr(from, end - from);
      from = end + 1;

      size_t line_end = part.find('\n');
      std::string_view head = part.substr(0, line_end);
      std::string body(line_end == std::string_view::npos ? std::string_view() : part.substr(line_end + 1));
      if (body.size() > config.max_body_bytes) continue;  // the server refuses these before reading them
      size_t space = head.find(' ');
      std::string path(head.substr(0, space));
      std::string given(space == std::string_view::npos ? std::string_view() : head.substr(space + 1));
      std::string sent = given == "$" ? ticket : given == "-" ? std::string() : given;
      body = replace_all(std::move(body), "$CODE", make_platform_code(kSecret, "fuzz-account", now / 1000));

      auto answer = post_request(service, path, sent, body);
      if (!answer) continue;  // no such route: the server answers 404 without the service
      if (answer->status == 500 || answer->status == 503) std::abort();  // a fault, not a refusal
      if (answer->status != 200) {
        if (!answer->body.is_object() || !answer->body.contains("error")) std::abort();
        continue;
      }
      const json& a = answer->body;
      if (a.contains("session_ticket")) {
        ticket = a["session_ticket"].get<std::string>();
        const std::string player = a["player_id"].get<std::string>();
        player_of[ticket] = player;
        const json* record = nullptr;
        if (a.contains("info") && a["info"].contains("user_read_only_data")) {
          const json& data = a["info"]["user_read_only_data"];
          if (data.contains("UserData")) record = &data["UserData"]["value"];
          auto saved = saved_record.find(player);
          if (saved != saved_record.end() && (!record || *record != saved->second)) std::abort();
        }
      }
      if (a.value("function_name", "") == "UserDataSave") {
        auto who = player_of.find(sent);
        if (who == player_of.end()) std::abort();  // a save was taken without a session we made
        saved_record[who->second] = json::parse(body)["argument"].get<std::string>();
      }
    }
  }
  return 0;
}
