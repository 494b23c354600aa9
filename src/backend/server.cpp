#include "backend/server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include "backend/postgres_store.h"
#include "backend/sqlite_store.h"
#include "formats/json_unique.h"

namespace cadence::backend {

using nlohmann::json;

namespace {

// The library listens with a backlog of 5, which drops the connections of a crowd of players arriving at once
// (they come back only after the kernel's retry seconds). Linux lets a listening socket be given a new backlog.
class Listener : public httplib::Server {
 public:
  void widen_backlog(int backlog) {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
  }
};

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.body = body.dump();  // set_content would copy it
  res.headers.erase("Content-Type");
  res.set_header("Content-Type", "application/json");
}

void answer_error(httplib::Response& res, const ApiError& e) { answer(res, e.status, e.to_json()); }

// The session header as it came. The library's get_header_value hands back a C string, which would end a ticket
// at a NUL and accept what follows it; repeated headers combine into one comma-separated value, as HTTP reads
// them, which is no ticket.
std::string ticket_header(const httplib::Request& req) {
  auto [first, last] = req.headers.equal_range(std::string(api::kTicketHeader));
  std::string value;
  for (auto it = first; it != last; ++it) value += (it == first ? "" : ",") + it->second;
  return value;
}

// Runs one operation and turns whatever it throws into an error answer; nothing escapes to the HTTP layer.
template <class Op>
void handle(const httplib::Request& req, httplib::Response& res, Op&& op) {
  try {
    json body = json::object();
    if (!req.body.empty()) {
      try {
        body = formats::parse_json_unique_keys<json>(req.body, false);
      } catch (const formats::DuplicateKeyError& e) {
        throw ApiError(400, api::Error::InvalidRequest, "the body names \"" + e.key + "\" twice (" + e.where + ")");
      }
      if (body.is_discarded()) throw ApiError(400, api::Error::InvalidRequest, "the body is not valid JSON");
    }
    answer(res, 200, op(ticket_header(req), body));
  } catch (const ApiError& e) {
    answer_error(res, e);
  } catch (const StoreError& e) {
    answer_error(res, ApiError(503, api::Error::StorageFailed, e.what()));
  } catch (const json::exception& e) {
    answer_error(res, ApiError(400, api::Error::InvalidRequest, e.what()));
  } catch (const std::exception& e) {
    answer_error(res, ApiError(500, api::Error::Internal, e.what()));
  }
}

}  // namespace

std::shared_ptr<BackendService> make_sqlite_service(BackendConfig config, BackendService::Clock clock) {
  auto store = std::make_unique<SqliteStore>(config.database);
  return std::make_shared<BackendService>(std::move(config), std::move(store), std::move(clock));
}

std::shared_ptr<BackendService> make_service(BackendConfig config, BackendService::Clock clock) {
  if (config.storage != "postgres") return make_sqlite_service(std::move(config), std::move(clock));
  auto store = std::make_unique<PostgresStore>(
      PostgresOptions{config.postgres, config.postgres_password, config.postgres_connections});
  return std::make_shared<BackendService>(std::move(config), std::move(store), std::move(clock));
}

BackendServer::BackendServer(std::shared_ptr<BackendService> service)
    : service_(std::move(service)), http_(std::make_unique<Listener>()) {
  auto& http = *http_;
  const BackendConfig& config = service_->config();
  int threads = config.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  // Small JSON answers: without no-delay each would wait on the peer's delayed acknowledgement.
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(config.keep_alive_seconds);
  http.set_read_timeout(10);
  http.set_write_timeout(10);
  http.set_payload_max_length(config.max_body_bytes);
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413)
      answer_error(res, ApiError(413, api::Error::RequestTooLarge, "the request body is too large"));
    else if (res.status == 404)
      answer_error(res, ApiError(404, api::Error::NotFound, "no such path"));
    else
      answer_error(res, ApiError(res.status, api::Error::InvalidRequest, "the request could not be read"));
  });

  BackendService* svc = service_.get();
  auto open = [&](const char* path, auto fn) {
    http.Post(path, [fn](const httplib::Request& req, httplib::Response& res) {
      handle(req, res, [&](const std::string&, const json& body) { return fn(body); });
    });
  };
  auto closed = [&](const char* path, auto fn) {
    http.Post(path, [fn](const httplib::Request& req, httplib::Response& res) {
      handle(req, res, [&](const std::string& ticket, const json& body) { return fn(ticket, body); });
    });
  };
  open(api::kLoginCustomId, [svc](const json& b) { return svc->login_custom_id(b); });
  open(api::kLoginPlatform, [svc](const json& b) { return svc->login_platform(b); });
  closed(api::kLinkCustomId, [svc](const std::string& t, const json& b) { return svc->link_custom_id(t, b); });
  closed(api::kUnlinkCustomId, [svc](const std::string& t, const json& b) { return svc->unlink_custom_id(t, b); });
  closed(api::kServerTime, [svc](const std::string& t, const json& b) { return svc->server_time(t, b); });
  closed(api::kDisplayName, [svc](const std::string& t, const json& b) { return svc->update_display_name(t, b); });
  closed(api::kTitleData, [svc](const std::string& t, const json& b) { return svc->title_data(t, b); });
  closed(api::kCatalog, [svc](const std::string& t, const json& b) { return svc->catalog(t, b); });
  closed(api::kEvent, [svc](const std::string& t, const json& b) { return svc->write_event(t, b); });
  closed(api::kFunction, [svc](const std::string& t, const json& b) { return svc->execute_function(t, b); });
  closed(api::kLeaderboard, [svc](const std::string& t, const json& b) { return svc->leaderboard(t, b); });
  closed(api::kLeaderboardAround,
         [svc](const std::string& t, const json& b) { return svc->leaderboard_around(t, b); });
  http.Get(api::kHealth, [](const httplib::Request&, httplib::Response& res) { answer(res, 200, {{"ok", true}}); });
  http.Get(api::kVersionCheck, [svc](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(svc->latest_version(), "text/plain; charset=utf-8");
  });
}

BackendServer::~BackendServer() { stop(); }

void BackendServer::bind() {
  const BackendConfig& config = service_->config();
  if (config.port == 0) {
    port_ = http_->bind_to_any_port(config.host);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + config.host);
  } else {
    if (!http_->bind_to_port(config.host, config.port))
      throw std::runtime_error("cannot listen on " + config.host + ":" + std::to_string(config.port));
    port_ = config.port;
  }
  static_cast<Listener&>(*http_).widen_backlog(1024);
}

void BackendServer::start() {
  bind();
  listening_done_ = false;
  thread_ = std::thread([this] {
    http_->listen_after_bind();
    listening_done_ = true;
  });
  // The library's stop() does nothing until its accept loop runs, so a stop right after start would leave that
  // loop running for ever: wait for it here.
  while (!http_->is_running() && !listening_done_) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void BackendServer::run() {
  bind();
  http_->listen_after_bind();
}

void BackendServer::stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string BackendServer::url() const {
  std::string host = service_->config().host;
  if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port_);
}

}  // namespace cadence::backend
