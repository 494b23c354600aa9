// Fuzzes the backend's request handling without a socket, on a fresh SQLite store per input. An input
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

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  BackendConfig config = base_config();
  config.database = database_file();
  remove_database(config.database);
  int64_t now = kStartMs;
  {
    BackendService service(config, std::make_unique<SqliteStore>(config.database), [&now] { return now++; });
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
  remove_database(config.database);
  return 0;
}
