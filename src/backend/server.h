// The backend's HTTP side: an event-driven HTTP/1.1 server (Boost.Beast over Asio) that routes requests onto
// BackendService, so the same server runs as the `cadence-backend` program and inside the game when no backend
// address is configured. Open connections cost memory only; requests run on a bounded pool of workers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/service.h"

namespace cadence::backend {

class BackendServer {
 public:
  explicit BackendServer(std::shared_ptr<BackendService> service);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds the configured host and port (port 0: a free one) and serves on background threads.
  // Throws std::runtime_error when the address cannot be bound.
  void start();
  // Stops accepting, closes idle and half-read connections, lets the requests being handled send their answers,
  // and returns once every thread is done.
  void stop();

  // The port actually bound.
  int port() const { return port_; }
  // "http://host:port".
  std::string url() const;
  BackendService& service() { return *service_; }

 private:
  class Running;
  std::shared_ptr<BackendService> service_;
  std::unique_ptr<Running> running_;
  int port_ = 0;
};

// One answer: its HTTP status and JSON body.
struct Answer {
  int status = 200;
  nlohmann::json body;
};

// Answers a POST to `path` as the server does, without a socket: `ticket` is the session header as it came and
// `body` the request's bytes (read as JSON that names no key twice); whatever the operation throws becomes an
// error answer. Null for a path that is no route.
std::optional<Answer> post_request(BackendService& service, std::string_view path, const std::string& ticket,
                                   const std::string& body);

// What goes back on the wire for one HTTP request: status, content type and body.
struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

// Answers one HTTP request through the routes: the POST operations as post_request does, the health and version
// pages, and NotFound for anything else.
HttpAnswer route_request(BackendService& service, std::string_view method, std::string_view path,
                         const std::string& ticket, const std::string& body);
// The answer for a request refused before it reached a route (too large, unreadable).
HttpAnswer error_answer(const ApiError& error);

// A service over a SQLite store at the configured database path.
std::shared_ptr<BackendService> make_sqlite_service(BackendConfig config, BackendService::Clock clock = {});
// A service over the store the configuration's "storage" names (SQLite or PostgreSQL).
std::shared_ptr<BackendService> make_service(BackendConfig config, BackendService::Clock clock = {});

}  // namespace cadence::backend
